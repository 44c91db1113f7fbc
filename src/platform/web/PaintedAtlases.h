#pragma once
// The UI and font atlases as a page keeps them between visits. Painting them is the largest part of
// a start in the browser, which has no second thread to paint on; the pixels depend only on the
// build, so the page stores them in its cache under the build's version after a visit that painted
// them, and gives them back through the module's file system on the next one.
//
// File: "MLATLAS1", then four little-endian uint32 (UI width, UI height, font width, font height),
// then the UI atlas's RGBA8 texels and the font atlas's bytes.

#include <string>

namespace PaintedAtlases {

/// Takes both atlases from `path` when it holds pixels of their present sizes. False (and nothing
/// taken) for a missing, short or foreign file: the atlases are then painted as usual.
bool Load(const std::string& path);

/// Paints both atlases (if not done yet) and writes them to `path`. False when it cannot be written.
bool Save(const std::string& path);

}  // namespace PaintedAtlases

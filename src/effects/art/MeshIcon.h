#pragma once
// Paints a model into a UI picture on the CPU, so that an icon shows the very mesh the play field
// draws: an orthographic view from a fixed direction above the model's front, z-buffered, flat
// shaded by one light plus ambient, supersampled and framed by a dark rim. No GPU is needed, so the
// UI atlas keeps being painted beside the window's start-up, and headless runs get the same pixels.

#include "engine/UICanvas.h"
#include "engine/mesh.h"

class MeshIcon {
 public:
  struct View {
    /// Direction from the model towards the eye (need not be unit length).
    Vector3 toEye{-0.62f, 0.62f, 0.48f};
    /// Direction towards the light, in the same space.
    Vector3 toLight{-0.35f, 0.85f, 0.40f};
    float ambient = 0.52f;
    float diffuse = 0.62f;
    /// Empty border kept around the model, as a share of the picture's shorter side.
    float margin = 0.07f;
    /// Samples per pixel along each axis.
    int supersample = 2;
    /// Width in pixels of the dark rim round the silhouette (0: none) and its colour.
    float rimPx = 2.5f;
    Color rim{0.10f, 0.10f, 0.14f, 1.0f};
  };

  /// Draws `mesh` over what the canvas holds, fitted into it whole.
  static void Paint(UICanvas& canvas, const Mesh& mesh, const View& view);
  static void Paint(UICanvas& canvas, const Mesh& mesh) { Paint(canvas, mesh, View{}); }
};

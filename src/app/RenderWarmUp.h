#pragma once
// A hidden first draw of everything the play scene draws (lit and blended meshes with shadows,
// particles alpha-blended and additive, lines, 3D text, UI pictures and labels), so that the software
// rasteriser compiles its shaders and the UI and font atlases are made while the loading screen
// shows, not on the first frame of play.

class Display;

void WarmUpRenderer(Display& display);

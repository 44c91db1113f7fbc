#pragma once
// The calls that go up the order of the game folders (core < save < audio, effects, ads < combat <
// board < boosts < screens), wired into the hooks of the lower classes. Building the play scene
// wires them; a test that assembles managers by hand calls it itself. Wiring again is harmless.

void WireGameCalls();

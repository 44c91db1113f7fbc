#pragma once
// What must hold of a running game at any moment between frames, whatever was tapped or loaded.

#include <cstdint>
#include <string>
#include <vector>

namespace reliability {

/// What the save-all would write for the places: the tower level index, or -1 for empty or a box.
struct Board {
  std::vector<int32_t> slots, bases;
};
Board BoardNow();

/// Money in 0 .. cap and coins at least 0; every stored list at least as long as the board needs and
/// level 1 unlocked; chosen tower, unlocked level, enemy level and health and upgrade levels within
/// their ranges; prices payable; every place holding a known content and no tower on two places; and
/// the lists the save-all writes equal to the board. Empty when all hold, else what broke.
std::string CheckPlayState();

}  // namespace reliability

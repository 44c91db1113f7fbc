#pragma once
// Writing pictures made in code (the application icon, review sheets) as PNG files.

#include <cstdint>
#include <string>
#include <vector>

/// Writes w x h straight-alpha RGBA pixels (row 0 at the top). False, logged, on failure.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

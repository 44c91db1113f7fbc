#pragma once
// Names for the cases of parameterised suites, so that ctest lists readable, stable names
// ("Modes/PhysicsForce.OneStepChangesVelocityByTheMode/Impulse") instead of the bytes of a struct.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace testsupport {

/// `text` as a test name: words capitalised and run together, a minus before a digit spelled
/// "Minus", a point between digits "_", every other character that is not a letter or a digit
/// dropped. "maximum wins over average" -> "MaximumWinsOverAverage"; "-35.5" -> "Minus35_5".
inline std::string TestName(std::string_view text) {
  std::string out;
  bool capital = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool digitNext = i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (std::isalnum(c)) {
      out += capital ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
      capital = false;
    } else if (c == '-' && digitNext) {
      out += "Minus";
      capital = false;
    } else if (c == '.' && digitNext && !out.empty() && std::isdigit(static_cast<unsigned char>(out.back()))) {
      out += '_';
    } else {
      capital = true;
    }
  }
  return out.empty() ? "Unnamed" : out;
}

/// A number as a name part: integers without a point, others with up to three decimals.
inline std::string Num(double v) {
  char buf[64];
  if (std::floor(v) == v && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    return s;
  }
  return buf;
}

/// A name generator from a function of the parameter that returns its description:
/// INSTANTIATE_TEST_SUITE_P(Angles, T, Values(...), testsupport::NamedBy([](float a) { return "yaw " + Num(a); }));
template <typename Describe>
auto NamedBy(Describe describe) {
  return [describe](const auto& info) { return TestName(describe(info.param)); };
}

/// The generator for parameter structs with a `name` member (a string or a string pointer).
struct ByNameField {
  template <typename P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    if constexpr (std::is_pointer_v<decltype(info.param.name)> &&
                  !std::is_same_v<std::decay_t<decltype(info.param.name)>, const char*>)
      return TestName(*info.param.name);
    else return TestName(info.param.name);
  }
};

}  // namespace testsupport

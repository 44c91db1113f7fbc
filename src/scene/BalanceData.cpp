/*
 * Turns balance JSON into a BalanceTables and back. ReadBalanceTables loads the text and passes it
 * to BalanceTablesFromText, where small helpers fetch each value and check its type, count and
 * range; the first breach throws, so a caller gets complete tables or none. BalanceTablesText
 * writes the same sections and keys, with floats shortened to readable decimals. A key renamed on
 * one side must be renamed on the other, or a written file no longer loads.
 */
#include "scene/BalanceData.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "scene/SceneData.h"

namespace {

/// A balance file is a few kilobytes; anything far larger is not one.
constexpr std::streamoff kMaxBytes = 1 << 20;

/// Prices up to 10^15 keep the price of the 50th tower of a level (50 x 50 x the first price) and the
/// money it is paid from far inside 64 bits.
constexpr int64_t kMaxPrice = 1000000000000000LL;
constexpr int64_t kMaxPower = 1000000000000000LL;
// Before growth, the largest health is 10^9 x a draw of 100 x a multiplier of 100 = 10^13, far
// inside 64 bits.
constexpr int64_t kMaxHealth = 1000000000LL;

// Both bounds are allowed values. The failure is raised through the node, so the error names the
// value's own place in the file.
void Range(const SceneNode& n, double v, double lo, double hi) {
  if (v < lo || v > hi) {
    std::ostringstream s;
    s << "value " << v << " is outside " << lo << " .. " << hi;
    n.Fail(s.str());
  }
}

// Reads a whole number from lo to hi, both allowed. The parser treats 5.0 and 1e3 as
// floating-point, so they are refused rather than converted.
int64_t LongIn(const SceneNode& n, int64_t lo, int64_t hi) {
  if (!n.json().is_number_integer()) n.Fail("expected an integer");
  // The parser stores non-negative literals as unsigned. Without this test 9223372036854775808
  // would turn negative in the signed read below, and the error would show a number that is not in
  // the file.
  if (n.json().is_number_unsigned() && n.json().get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    n.Fail("integer out of 64-bit range");
  const int64_t v = n.json().get<int64_t>();
  if (v < lo || v > hi)
    n.Fail("value " + std::to_string(v) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
  return v;
}

float FloatIn(const SceneNode& n, float lo, float hi) {
  const float v = n.Float();
  Range(n, v, lo, hi);
  return v;
}

// The count must match the array exactly, so a table that is one level short or long is refused
// instead of leaving entries unset or dropping them. The cast to T is unchecked: the range inside
// `read` has to fit the element type.
template <class T, size_t N, class Read>
void Table(const SceneNode& parent, const char* key, std::array<T, N>& out, Read read) {
  const SceneNode t = parent[key];
  if (t.size() != N) t.Fail("needs exactly " + std::to_string(N) + " entries, has " + std::to_string(t.size()));
  for (size_t i = 0; i < N; ++i) out[i] = static_cast<T>(read(t[i]));
}

/// [min, max] with lo <= min <= max <= hi.
template <class T, class Read>
void Pair(const SceneNode& parent, const char* key, T& min, T& max, Read read) {
  const SceneNode p = parent[key];
  if (p.size() != 2) p.Fail("expected [min, max]");
  min = static_cast<T>(read(p[0]));
  max = static_cast<T>(read(p[1]));
  // Equal ends pass here, which suits a fixed health draw such as [1, 1]; the intervals get a
  // stricter test at the end of BalanceTablesFromText.
  if (max < min) p.Fail("the maximum is below the minimum");
}

/// The shortest decimal that reads back as `f`: the file shows 2.55, not 2.549999952316284.
double Shortest(float f) {
  // Tries one to eight significant digits and stops at the first text that gives the same float.
  // For 2.55f, "3" and "2.5" fail and "2.55" matches; that text is then read as a double, so the
  // JSON prints 2.55.
  for (int digits = 1; digits < 9; ++digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(text, nullptr) == f) return std::strtod(text, nullptr);
  }
  // A float that needs nine digits keeps its full double value, which also reads back as the same
  // float.
  return static_cast<double>(f);
}

template <size_t N>
std::vector<double> Shortest(const std::array<float, N>& a) {
  std::vector<double> v;
  for (float f : a) v.push_back(Shortest(f));
  return v;
}

/// A top-level member of the balance file (SceneData's own message would name the scene's root file).
SceneNode Section(const SceneData& data, const char* name, const std::string& file) {
  if (!data.Has(name)) throw SceneDataError(file, std::string("/") + name, "missing required key");
  return data[name];
}

}  // namespace

BalanceTables BalanceTablesFromText(const std::string& text, const std::string& file) {
  const SceneData data = SceneData::FromText(text, file);
  BalanceTables t;
  const SceneNode towers = Section(data, "towers", file);
  Table(towers, "price", t.towerPrice, [](const SceneNode& n) { return LongIn(n, 1, kMaxPrice); });
  Table(towers, "power", t.towerPower, [](const SceneNode& n) { return LongIn(n, 1, kMaxPower); });
  Table(towers, "shotSeconds", t.towerSpeed, [](const SceneNode& n) { return FloatIn(n, 0.01f, 10.0f); });
  Table(towers, "coinPrice", t.towerCoinPrice, [](const SceneNode& n) { return LongIn(n, 1, 1000000); });
  Table(towers, "powerBar", t.towerPowerBar, [](const SceneNode& n) { return FloatIn(n, 0.0f, 86.0f); });

  const SceneNode enemies = Section(data, "enemies", file);
  const auto health = [](const SceneNode& n) { return LongIn(n, 1, kMaxHealth); };
  const auto draw = [](const SceneNode& n) { return FloatIn(n, 0.01f, 100.0f); };
  const auto multiplier = [](const SceneNode& n) { return LongIn(n, 1, 100); };
  t.enemyHealthLevel0 = health(enemies["healthLevel0"]);
  t.enemyHealthLevel1 = health(enemies["healthLevel1"]);
  // The floor above 1 makes base health rise with each further level.
  t.enemyHealthGrowth = FloatIn(enemies["healthGrowth"], 1.01f, 10.0f);
  t.enemyHealthDownToLevel1 = health(enemies["healthDownToLevel1"]);
  Pair(enemies, "healthDraw", t.enemyHealthDrawMin, t.enemyHealthDrawMax, draw);
  Pair(enemies, "bigHealthDraw", t.bigEnemyHealthDrawMin, t.bigEnemyHealthDrawMax, draw);
  const SceneNode m = enemies["healthMultiplier"];
  t.coinEnemyMultiplier = multiplier(m["coin"]);
  t.fiveMoneyEnemyMultiplier = multiplier(m["fiveMoney"]);
  t.growEnemyMultiplier = multiplier(m["grow"]);
  t.bigEnemyMultiplier = multiplier(m["big"]);
  t.towerBox4Multiplier = multiplier(m["towerBox4"]);
  t.towerBox2Multiplier = multiplier(m["towerBox2"]);

  const SceneNode intervals = Section(data, "intervals", file);
  // Random draws in [min, max): the maximum must lie above the minimum.
  const auto kills = [](const SceneNode& n) { return LongIn(n, 1, 1000000); };
  Pair(intervals, "coinEnemyKills", t.coinEnemyKillsMin, t.coinEnemyKillsMax, kills);
  Pair(intervals, "fiveMoneyEnemyKills", t.fiveMoneyEnemyKillsMin, t.fiveMoneyEnemyKillsMax, kills);
  Pair(intervals, "towerBoxSeconds", t.towerBoxSecondsMin, t.towerBoxSecondsMax,
       [](const SceneNode& n) { return LongIn(n, 1, 3600); });
  // Pair has already refused a reversed range, so equality is the one case left: [30, 30] would
  // leave a half-open draw with no value to return.
  for (const char* key : {"coinEnemyKills", "fiveMoneyEnemyKills", "towerBoxSeconds"}) {
    const SceneNode p = intervals[key];
    if (p[0].json() == p[1].json()) p.Fail("the maximum must lie above the minimum (draws are in [min, max))");
  }
  return t;
}

BalanceTables ReadBalanceTables(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneDataError(path, "", "cannot open the file");
  // The size is measured before anything is read, so a wrong path to a huge file fails without
  // loading it. Exactly 1 MiB still passes.
  in.seekg(0, std::ios::end);
  if (in.tellg() > kMaxBytes) throw SceneDataError(path, "", "larger than any balance file (1 MiB)");
  // The size check left the position at the end, where the copy below would find nothing to read.
  in.seekg(0);
  std::stringstream text;
  text << in.rdbuf();
  return BalanceTablesFromText(text.str(), path);
}

std::string BalanceTablesText(const BalanceTables& t) {
  // The ordered type keeps the keys as inserted here; the plain json type would sort them by name.
  nlohmann::ordered_json j;
  j["_why"] =
      "The balance tables of play. Tower tables go by level (index 0 is level 1; the tables of 51 hold one entry "
      "past the top level). An enemy's health is its base health (by enemy level: healthLevel0, healthLevel1, "
      "then x healthGrowth a level) x a draw from healthDraw x its kind's multiplier; the money it drops is its "
      "health. Intervals are draws in [min, max): kills before the next coin or five-fold enemy, seconds between "
      "tower boxes.";
  j["towers"] = {{"price", t.towerPrice},
                 {"power", t.towerPower},
                 {"shotSeconds", Shortest(t.towerSpeed)},
                 {"coinPrice", t.towerCoinPrice},
                 {"powerBar", Shortest(t.towerPowerBar)}};
  // In these nested braces, a list made up of pairs that start with a string becomes an object,
  // while two bare numbers become an array, the [min, max] form that Pair reads.
  j["enemies"] = {{"healthLevel0", t.enemyHealthLevel0},
                  {"healthLevel1", t.enemyHealthLevel1},
                  {"healthGrowth", Shortest(t.enemyHealthGrowth)},
                  {"healthDownToLevel1", t.enemyHealthDownToLevel1},
                  {"healthDraw", {Shortest(t.enemyHealthDrawMin), Shortest(t.enemyHealthDrawMax)}},
                  {"bigHealthDraw", {Shortest(t.bigEnemyHealthDrawMin), Shortest(t.bigEnemyHealthDrawMax)}},
                  {"healthMultiplier",
                   {{"coin", t.coinEnemyMultiplier},
                    {"fiveMoney", t.fiveMoneyEnemyMultiplier},
                    {"grow", t.growEnemyMultiplier},
                    {"big", t.bigEnemyMultiplier},
                    {"towerBox4", t.towerBox4Multiplier},
                    {"towerBox2", t.towerBox2Multiplier}}}};
  j["intervals"] = {{"coinEnemyKills", {t.coinEnemyKillsMin, t.coinEnemyKillsMax}},
                    {"fiveMoneyEnemyKills", {t.fiveMoneyEnemyKillsMin, t.fiveMoneyEnemyKillsMax}},
                    {"towerBoxSeconds", {t.towerBoxSecondsMin, t.towerBoxSecondsMax}}};
  // With an indent given, each array element gets a line of its own, so changing one level changes
  // one line of the file.
  return j.dump(2) + "\n";
}

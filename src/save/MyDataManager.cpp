#include "save/MyDataManager.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "core/CappedMath.h"
#include "core/PlayDatas.h"
#include "engine/savestore.h"

namespace {

using DataKey = MyDataManager::DataKey;

constexpr const char* kKeyNames[] = {
    "DizuoTowerIndex",
    "HebingTowerIndex",
    "Money",
    "Coin",
    "EnemyHealt",
    "LevelUpCoin",
    "BuyTowerMoney",
    "EnemyLevel",
    "ChooseTowerIndex",
    "CoinPrg",
    "TowerLockState",
    "PowerUpgradeLevel",
    "SpeedUpgradeLevel",
    "OfferUpgradeLevel",
    "Volume",
    "Shadow",
    "BuyTowerCoin",
    "Guide",
    "Away",
    "AwayTime",
    "AwayRate",
    "HazardSeen",
};
static_assert(std::size(kKeyNames) == static_cast<size_t>(MyDataManager::kLastKey) + 1);

const char* K(DataKey key) { return kKeyNames[static_cast<size_t>(key)]; }

constexpr int64_t kDefaultMoney = 5000;
constexpr int64_t kDefaultCoin = 50;
constexpr int64_t kDefaultEnemyHealt = 1;
constexpr int64_t kDefaultLevelUpCoin = 2;
constexpr int64_t kMaxEnemyLevel = 30;
/// The level-up price starts at 2 and moves by 2 with every level, so it never leaves 2 .. 2 + 2 x 30.
constexpr int64_t kMaxLevelUpCoin = kDefaultLevelUpCoin + 2 * kMaxEnemyLevel;
/// The last moment of 9999 in seconds since 1970 (UTC): no sound clock reads later.
constexpr int64_t kMaxAwayTime = 253402300799;

// An addition can overflow only when both operands have the same sign, so the sign of b alone
// tells which limit was passed.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The mirror case of SaturatingAdd: subtracting a negative b can only overflow upwards,
// subtracting a positive one only downwards.
int64_t SaturatingSub(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The first price is the table price times the square of the level number: index 2 is level 3 and
// costs 9 times its table entry. n is 64 bits wide, so the product is too. k is not checked and
// must be a valid index of the price table.
int64_t DefaultBuyTowerMoney(int k) {
  const int64_t n = k + 1;
  return n * n * PlayDatas::lTowerNeedMoney[k];
}

template <class T>
bool InRange(int32_t index, const std::vector<T>& list) {
  return index >= 0 && static_cast<size_t>(index) < list.size();
}

// The size becomes signed before 1 is taken off, so an empty list is reported as 0..-1 and not as
// a huge unsigned number.
void LogBadIndex(const char* op, int32_t index, size_t size) {
  Debug::LogError(std::string("MyDataManager::") + op + ": index " + std::to_string(index) + " outside 0.." +
                  std::to_string(static_cast<int64_t>(size) - 1) + "; ignored");
}

// --- the valid range of every stored value -------------------------------------------------------
//
// One rule per key, in the order InitAll visits the keys. A rule knows the key's type and default and
// brings a loaded value into its range, saying what it changed (empty when the value was sound).
// InitAll applies every rule and logs each repair once. A repaired value then reaches the store in one
// of three ways: the keys of the save-all with the next save-all; the at-once keys whose getters read
// raw values (coins, enemy level and health, level-up price) written back by InitAll, since later
// operations build on what the store holds; the others (chosen tower, upgrade levels, and money and bar
// fill when read through their getters) through getters that apply the same rule to what they read.

/// What some ranges depend on: the enemy level (for the health), the level-up price (for a level out of
/// range), the highest unlocked tower level (for the chosen one) and the double-speed bar's target.
struct RuleContext {
  int64_t enemyLevel = 0;
  /// The stored level-up price as loaded, before its own repair; 0 when absent or of another type.
  int64_t levelUpCoin = 0;
  int32_t highestUnlocked = MyDataManager::kTowerLevels - 1;
  int64_t prgTarget = MyDataManager::kDefaultPrgTarget;
};

using RepairFn = std::string (*)(SaveValue& value, const RuleContext& context);

enum class Repaired { InMemory, WrittenBack };

/// Whether a first start writes the key's default. The keys of an option beyond the game's own rules
/// are written only once the option is used, so that a store of a game that never used it holds the
/// game's keys alone; absent, they read as their default.
enum class Written { AtFirstStart, WhenUsed };

struct KeyRule {
  DataKey key;
  SaveValue (*fallback)();
  RepairFn repair;
  Repaired reach = Repaired::InMemory;
  Written written = Written::AtFirstStart;
};

std::string Num(int64_t v) { return std::to_string(v); }

/// Clamps a scalar into lo .. hi.
template <class T>
std::string Clamp(SaveValue& value, int64_t lo, int64_t hi) {
  // std::get throws when the value holds another type, so T has to be the type of the rule's
  // fallback. The limits are compared in 64 bits for either integer width; an upgrade level of 40
  // in the range 0 .. 25 becomes 25.
  T& v = std::get<T>(value.value);
  if (v >= lo && v <= hi) return {};
  const T was = v;
  v = static_cast<T>(std::clamp<int64_t>(v, lo, hi));
  return "is " + Num(was) + ", outside " + Num(lo) + ".." + Num(hi) + "; using " + Num(v);
}

/// Base health of enemy level L on the level-up rule of the balance tables (by default 1 at level 0, 20
/// at level 1, then x 2.55 per level in single precision). `start1` is the health at level 1.
int64_t HealthChain(int64_t level, int64_t start1) {
  if (level <= 0) return kDefaultEnemyHealt;
  int64_t h = start1;
  const float growth = BalanceTables::Current().enemyHealthGrowth;
  for (int64_t l = 2; l <= level; ++l) h = capped::TruncToLong(static_cast<float>(h) * growth);
  return h;
}

/// A level-down to 1 gives 8 rather than 20 and later levels build on it, and tuned saves start lower
/// still, but no sound save holds a small fraction of that: the band runs from an eighth of the chain
/// that starts at 8 (at least 1) to four times the level-up chain (of level 1 at level 0). Outside it
/// the health is recomputed from the level.
std::string RepairHealth(SaveValue& value, const RuleContext& c) {
  int64_t& v = std::get<int64_t>(value.value);
  const BalanceTables& t = BalanceTables::Current();
  const int64_t lo =
      c.enemyLevel <= 0 ? 1 : std::max<int64_t>(1, HealthChain(c.enemyLevel, t.enemyHealthDownToLevel1) / 8);
  const int64_t hi = capped::MulCapped(HealthChain(std::max<int64_t>(c.enemyLevel, 1), t.enemyHealthLevel1), 4);
  if (v >= lo && v <= hi) return {};
  const int64_t was = v;
  v = HealthChain(c.enemyLevel, t.enemyHealthLevel1);
  return "is " + Num(was) + ", outside " + Num(lo) + ".." + Num(hi) + " for enemy level " + Num(c.enemyLevel) +
         "; recomputed from the level: " + Num(v);
}

/// Index of the highest unlocked tower level (0 when none is: level 1 is always open).
int32_t HighestUnlocked(const std::vector<bool>& locks) {
  int32_t h = 0;
  for (size_t k = 0; k < locks.size() && k < static_cast<size_t>(MyDataManager::kTowerLevels); ++k)
    if (locks[k]) h = static_cast<int32_t>(k);
  return h;
}

/// The enemy level, 0 .. 30. Every level change moves the level-up price by 2 with it, so a level out of
/// range is taken from a sound price (2 + 2 x level) before it is merely clamped: clamping a damaged 31 to
/// 30 would face a level-5 board with level-30 enemies.
std::string RepairEnemyLevel(SaveValue& value, const RuleContext& c) {
  int64_t& v = std::get<int64_t>(value.value);
  if (v >= 0 && v <= kMaxEnemyLevel) return {};
  const int64_t price = c.levelUpCoin;
  if (price >= kDefaultLevelUpCoin && price <= kMaxLevelUpCoin && (price - kDefaultLevelUpCoin) % 2 == 0) {
    const int64_t was = v;
    v = (price - kDefaultLevelUpCoin) / 2;
    return "is " + Num(was) + ", outside 0.." + Num(kMaxEnemyLevel) + "; using " + Num(v) +
           ", the level of the stored level-up price " + Num(price);
  }
  return Clamp<int64_t>(value, 0, kMaxEnemyLevel);
}

/// Brings a list to exactly `count` entries, padding with `pad(k)`, and repairs each entry with `fix`, which
/// returns true when it changed the entry. Play never writes a longer list: the entries past `count` are
/// dropped (nothing reads them, and a store grown without bound would only be carried on).
template <class T, class Pad, class Fix>
std::string RepairList(SaveValue& value, size_t count, const char* what, Pad pad, Fix fix) {
  auto& list = std::get<std::vector<T>>(value.value);
  std::string out;
  if (list.size() < count) {
    out = "has " + Num(static_cast<int64_t>(list.size())) + " entries where " + Num(static_cast<int64_t>(count)) +
          " are needed; the missing " + what;
    for (size_t k = list.size(); k < count; ++k) list.push_back(pad(k));
  } else if (list.size() > count) {
    out = "has " + Num(static_cast<int64_t>(list.size())) + " entries where " + Num(static_cast<int64_t>(count)) +
          " are kept; the rest are dropped";
    list.resize(count);
    list.shrink_to_fit();
  }
  int bad = 0;
  for (size_t k = 0; k < count; ++k) {
    T entry = list[k];
    if (fix(k, entry)) {
      list[k] = entry;
      ++bad;
    }
  }
  if (bad) {
    if (!out.empty()) out += "; ";
    out += Num(bad) + " entr" + (bad == 1 ? "y" : "ies") + " outside the valid range repaired";
  }
  return out;
}

// With count 5, the list 3, 50, -1 gets two more empty places, and 50 becomes -1 because the
// levels end at 49. The message then names three entries where five are needed and one repaired
// entry.
std::string RepairLayout(SaveValue& value, size_t count) {
  return RepairList<int32_t>(
      value, count, "places start empty", [](size_t) { return int32_t{-1}; },
      [](size_t, int32_t& v) {
        if (v >= -1 && v < MyDataManager::kTowerLevels) return false;
        v = -1;  // a tower level that does not exist: the place starts empty
        return true;
      });
}

constexpr size_t kLevels = MyDataManager::kTowerLevels;

SaveValue MoneyPrices() {
  std::vector<int64_t> v(kLevels);
  for (size_t k = 0; k < kLevels; ++k) v[k] = DefaultBuyTowerMoney(static_cast<int>(k));
  return SaveValue(std::move(v));
}

SaveValue CoinPrices() {
  return SaveValue(
      std::vector<int32_t>(PlayDatas::nBuyTowerNeedCoin.begin(), PlayDatas::nBuyTowerNeedCoin.begin() + kLevels));
}

// The default has to satisfy the key's own rule, which wants index 0 unlocked; otherwise each
// first start would log a repair.
SaveValue LockStates() {
  std::vector<bool> v(kLevels, false);
  v[0] = true;
  return SaveValue(std::move(v));
}

// Names the stored alternative explicitly, so a literal cannot end up as a different integer type
// in the variant. With the value as a template argument, each default is a plain function whose
// address fits KeyRule::fallback.
template <class T, T V>
SaveValue Scalar() {
  return SaveValue(typename SaveValue::Storage(std::in_place_type<T>, V));
}

// For the bool keys, where both values are valid.
std::string NoRange(SaveValue&, const RuleContext&) { return {}; }

constexpr KeyRule kRules[] = {
    {DataKey::Guide, Scalar<bool, false>, NoRange},
    {DataKey::DizuoTowerIndex, [] { return SaveValue(std::vector<int32_t>(MyDataManager::kDizuoCount, -1)); },
     [](SaveValue& v, const RuleContext&) { return RepairLayout(v, MyDataManager::kDizuoCount); }},
    {DataKey::HebingTowerIndex, [] { return SaveValue(std::vector<int32_t>(MyDataManager::kHebingCount, -1)); },
     [](SaveValue& v, const RuleContext&) { return RepairLayout(v, MyDataManager::kHebingCount); }},
    {DataKey::Money, Scalar<int64_t, kDefaultMoney>,
     [](SaveValue& v, const RuleContext&) { return Clamp<int64_t>(v, 0, PlayDatas::lMaxLongValue); }},
    {DataKey::Coin, Scalar<int64_t, kDefaultCoin>,
     [](SaveValue& v, const RuleContext&) { return Clamp<int64_t>(v, 0, std::numeric_limits<int64_t>::max()); },
     Repaired::WrittenBack},
    {DataKey::EnemyHealt, Scalar<int64_t, kDefaultEnemyHealt>, RepairHealth, Repaired::WrittenBack},
    {DataKey::LevelUpCoin, Scalar<int64_t, kDefaultLevelUpCoin>,
     [](SaveValue& v, const RuleContext&) { return Clamp<int64_t>(v, kDefaultLevelUpCoin, kMaxLevelUpCoin); },
     Repaired::WrittenBack},
    {DataKey::BuyTowerMoney, MoneyPrices,
     [](SaveValue& v, const RuleContext&) {
       return RepairList<int64_t>(
           v, kLevels, "prices start at their first price",
           [](size_t k) { return DefaultBuyTowerMoney(static_cast<int>(k)); },
           [](size_t k, int64_t& p) {
             if (p >= 1 && p <= PlayDatas::lMaxLongValue) return false;
             p = p < 1 ? DefaultBuyTowerMoney(static_cast<int>(k)) : PlayDatas::lMaxLongValue;
             return true;
           });
     }},
    {DataKey::BuyTowerCoin, CoinPrices,
     [](SaveValue& v, const RuleContext&) {
       return RepairList<int32_t>(
           v, kLevels, "prices start at their first price", [](size_t k) { return PlayDatas::nBuyTowerNeedCoin[k]; },
           [](size_t k, int32_t& c) {
             // A coin price starts at the level's first price and rises by 2 with each purchase.
             const int32_t first = PlayDatas::nBuyTowerNeedCoin[k];
             if (c >= first && (c - first) % 2 == 0) return false;
             c = first;
             return true;
           });
     }},
    {DataKey::EnemyLevel, Scalar<int64_t, 0>, RepairEnemyLevel, Repaired::WrittenBack},
    {DataKey::ChooseTowerIndex, Scalar<int32_t, 0>,
     [](SaveValue& v, const RuleContext& c) -> std::string {
       int32_t& n = std::get<int32_t>(v.value);
       if (n >= 0 && n < MyDataManager::kTowerLevels && n <= c.highestUnlocked) return {};
       const int32_t was = n;
       if (n < 0 || n >= MyDataManager::kTowerLevels) {
         n = 0;  // level 1, the one level that is always unlocked
         return "is " + Num(was) + ", outside 0.." + Num(MyDataManager::kTowerLevels - 1) + "; using 0";
       }
       n = c.highestUnlocked;  // only an unlocked level can be chosen
       return "is " + Num(was) + ", above the highest unlocked level index " + Num(n) + "; using " + Num(n);
     }},
    {DataKey::CoinPrg, Scalar<int64_t, 0>,
     // Kills stop counting once the bar is full, but a tower thrown into the bin adds its share first:
     // up to a whole bar (a level-50 tower) onto a bar one kill short of full.
     [](SaveValue& v, const RuleContext& c) {
       return Clamp<int64_t>(v, 0, SaturatingAdd(c.prgTarget - 1, c.prgTarget));
     }},
    {DataKey::TowerLockState, LockStates,
     [](SaveValue& v, const RuleContext&) {
       return RepairList<bool>(
           v, kLevels, "levels start locked", [](size_t) { return false; },
           [](size_t k, bool& unlocked) {
             if (k != 0 || unlocked) return false;
             unlocked = true;  // level 1 is always unlocked
             return true;
           });
     }},
    {DataKey::PowerUpgradeLevel, Scalar<int32_t, 0>,
     [](SaveValue& v, const RuleContext&) { return Clamp<int32_t>(v, 0, MyDataManager::kMaxUpgradeLevel); }},
    {DataKey::SpeedUpgradeLevel, Scalar<int32_t, 0>,
     [](SaveValue& v, const RuleContext&) { return Clamp<int32_t>(v, 0, MyDataManager::kMaxUpgradeLevel); }},
    {DataKey::OfferUpgradeLevel, Scalar<int32_t, 0>,
     [](SaveValue& v, const RuleContext&) { return Clamp<int32_t>(v, 0, MyDataManager::kMaxUpgradeLevel); }},
    {DataKey::Volume, Scalar<bool, true>, NoRange},
    {DataKey::Shadow, Scalar<bool, true>, NoRange},
    {DataKey::Away, Scalar<bool, false>, NoRange, Repaired::InMemory, Written::WhenUsed},
    {DataKey::AwayTime, Scalar<int64_t, 0>,
     [](SaveValue& v, const RuleContext&) { return Clamp<int64_t>(v, 0, kMaxAwayTime); }, Repaired::InMemory,
     Written::WhenUsed},
    {DataKey::AwayRate, Scalar<int64_t, 0>,
     [](SaveValue& v, const RuleContext&) { return Clamp<int64_t>(v, 0, PlayDatas::lMaxLongValue); },
     Repaired::InMemory, Written::WhenUsed},
    // Absent until the hazard has been explained once: a save from before it explains it on its next strike.
    {DataKey::HazardSeen, Scalar<bool, false>, NoRange, Repaired::InMemory, Written::WhenUsed},
};

constexpr size_t kKeyCount = static_cast<size_t>(MyDataManager::kLastKey) + 1;
static_assert(std::size(kKeyNames) == kKeyCount, "every key needs its name");
static_assert(std::size(kRules) == kKeyCount, "every key needs its rule: type, default and valid range");
consteval bool EveryKeyHasOneRule() {
  for (size_t k = 0; k < kKeyCount; ++k) {
    int found = 0;
    for (const KeyRule& r : kRules) found += static_cast<size_t>(r.key) == k ? 1 : 0;
    if (found != 1) return false;
  }
  return true;
}
static_assert(EveryKeyHasOneRule(), "a key without a rule, or with two");

const KeyRule& RuleOf(DataKey key) {
  for (const KeyRule& r : kRules)
    if (r.key == key) return r;
  return kRules[0];  // unreachable: every key has a rule (checked above)
}

/// The stored value of `key` in its own type (a narrower integer widened), or nothing when it is
/// absent or of another type. `widened` tells which.
std::optional<SaveValue> ReadTyped(const SaveStore& s, const KeyRule& rule, bool* widened = nullptr) {
  const SaveType type = rule.fallback().type();
  std::optional<SaveValue> raw = s.Read(K(rule.key));
  if (!raw) return std::nullopt;
  // Set only when a value exists, so the caller must initialise the flag. It also becomes true
  // when the types differ but no widening is possible, which is why InitAll tests the returned
  // value together with it.
  if (widened) *widened = raw->type() != type;
  return WidenSaveValue(*raw, type);
}

}  // namespace

const char* MyDataManager::KeyName(DataKey key) { return K(key); }

SaveType MyDataManager::KeyType(DataKey key) { return RuleOf(key).fallback().type(); }

SaveStore& MyDataManager::Store() { return SaveStores::Current(); }

void MyDataManager::Awake() { _instance = this; }

// Clears the pointer only if it still refers to this object. When a newer instance has already run
// Awake, destroying the older one leaves the newer one registered.
void MyDataManager::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void MyDataManager::OnApplicationPause(bool pause) {
  if (pause) SaveAll();
}

void MyDataManager::OnApplicationFocus(bool focus) {
  if (!focus) SaveAll();
}

void MyDataManager::OnApplicationQuit() { SaveAll(); }

template <class T>
T MyDataManager::LoadSound(DataKey key) const {
  const KeyRule& rule = RuleOf(key);
  SaveValue v = ReadTyped(Store(), rule).value_or(rule.fallback());
  RuleContext context;
  context.prgTarget = lCoinPrgMax;
  if (bLoaded_) context.highestUnlocked = HighestUnlocked(lstBTowerLockState);
  rule.repair(v, context);
  return std::get<T>(std::move(v.value));
}

void MyDataManager::InitAll() {
  SaveStore& s = Store();
  SaveValue loaded[kKeyCount];
  // The defaults of a first start and the repairs go in as one transaction: a crash half-way leaves no
  // half-new store.
  SaveBatch batch(s);
  bool stored[kKeyCount] = {};
  {
    for (const KeyRule& rule : kRules) {
      const SaveType type = rule.fallback().type();
      stored[static_cast<size_t>(rule.key)] = s.HasKey(K(rule.key), type);
      // A value of another type is replaced by the default (with a log line); a missing one too, unless
      // the key waits for its option to be used.
      if (!stored[static_cast<size_t>(rule.key)] && (rule.written == Written::AtFirstStart || s.HasKey(K(rule.key))))
        s.Write(K(rule.key), rule.fallback());
      bool widened = false;
      std::optional<SaveValue> v = ReadTyped(s, rule, &widened);
      if (v && widened)
        Debug::LogWarning(std::string("Saved data: \"") + K(rule.key) + "\" is stored as a narrower integer; read as " +
                          SaveTypeName(type));
      loaded[static_cast<size_t>(rule.key)] = v ? std::move(*v) : rule.fallback();
    }
  }
  // Ranges are checked once everything is loaded: the enemy level comes first (a level out of range is
  // read from the level-up price), then the health's range follows from it; the unlocks come before the
  // chosen level, which must be one of them.
  RuleContext context;
  context.prgTarget = lCoinPrgMax;
  if (const auto* price = std::get_if<int64_t>(&loaded[static_cast<size_t>(DataKey::LevelUpCoin)].value);
      price && stored[static_cast<size_t>(DataKey::LevelUpCoin)])
    context.levelUpCoin = *price;
  auto repair = [&](const KeyRule& rule) {
    SaveValue& v = loaded[static_cast<size_t>(rule.key)];
    const std::string what = rule.repair(v, context);
    if (what.empty()) return;
    Debug::LogWarning(std::string("Saved data: \"") + K(rule.key) + "\" " + what);
    if (rule.reach == Repaired::WrittenBack) s.Write(K(rule.key), v);
  };
  repair(RuleOf(DataKey::EnemyLevel));
  context.enemyLevel = std::get<int64_t>(loaded[static_cast<size_t>(DataKey::EnemyLevel)].value);
  repair(RuleOf(DataKey::TowerLockState));
  context.highestUnlocked =
      HighestUnlocked(std::get<std::vector<bool>>(loaded[static_cast<size_t>(DataKey::TowerLockState)].value));
  for (const KeyRule& rule : kRules)
    if (rule.key != DataKey::EnemyLevel && rule.key != DataKey::TowerLockState) repair(rule);
  auto take = [&loaded](DataKey key, auto& field) {
    field = std::get<std::decay_t<decltype(field)>>(std::move(loaded[static_cast<size_t>(key)].value));
  };
  take(DataKey::Guide, bIsGuide);
  take(DataKey::DizuoTowerIndex, lstNDizuoTowerIndex);
  take(DataKey::HebingTowerIndex, lstNHebingTowerIndex);
  take(DataKey::Money, lMoney);
  take(DataKey::Coin, lCoin);
  take(DataKey::EnemyHealt, lEnemyHealt);
  take(DataKey::LevelUpCoin, lLevelUpCoin);
  take(DataKey::BuyTowerMoney, lstLBuyTowerMoney);
  take(DataKey::BuyTowerCoin, lstNBuyTowerCoin);
  take(DataKey::EnemyLevel, lEnemyLevel);
  take(DataKey::ChooseTowerIndex, nChooseTowerIndex);
  take(DataKey::CoinPrg, lCoinPrg);
  take(DataKey::TowerLockState, lstBTowerLockState);
  take(DataKey::PowerUpgradeLevel, nPowerUpgradeLevel);
  take(DataKey::SpeedUpgradeLevel, nSpeedUpgradeLevel);
  take(DataKey::OfferUpgradeLevel, nOfferUpgradeLevel);
  take(DataKey::Volume, bVolume);
  take(DataKey::Shadow, bShadow);
  take(DataKey::Away, bAway);
  take(DataKey::AwayTime, lAwayTime);
  take(DataKey::AwayRate, lAwayRate);
  take(DataKey::HazardSeen, bHazardSeen);
  bLoaded_ = true;
}

// --- at-once operations -------------------------------------------------------------------------

void MyDataManager::SaveGuide() { Store().SaveBool(K(DataKey::Guide), true); }

void MyDataManager::SaveHazardSeen() {
  bHazardSeen = true;
  Store().SaveBool(K(DataKey::HazardSeen), true);
}

// Gives the amount as last stored, not the running PlayDatas::lAllMoney, which reaches the store
// only with a save-all.
int64_t MyDataManager::GetSaveMoney() const { return LoadSound<int64_t>(DataKey::Money); }

void MyDataManager::AddCoin(int64_t lNum) { Store().SaveLong(K(DataKey::Coin), SaturatingAdd(GetCoin(), lNum)); }

void MyDataManager::MinusCoin(int64_t lNum) { Store().SaveLong(K(DataKey::Coin), SaturatingSub(GetCoin(), lNum)); }

int64_t MyDataManager::GetCoin() const { return Store().LoadLong(K(DataKey::Coin), kDefaultCoin); }

int64_t MyDataManager::GetEnemyHealt() const { return Store().LoadLong(K(DataKey::EnemyHealt), kDefaultEnemyHealt); }

// Stored as given. The next InitAll judges the health by the stored enemy level, so a change to
// one that ignores the other can lead to the health being recomputed.
void MyDataManager::SetEnemyHeatl(int64_t lEnemyBlood) { Store().SaveLong(K(DataKey::EnemyHealt), lEnemyBlood); }

int64_t MyDataManager::GetLevelUpNeedCoin() const {
  return Store().LoadLong(K(DataKey::LevelUpCoin), kDefaultLevelUpCoin);
}

void MyDataManager::SetLevelUpNeedCoin(int64_t lLevelUpNeedCoin) {
  Store().SaveLong(K(DataKey::LevelUpCoin), lLevelUpNeedCoin);
}

int64_t MyDataManager::GetEnemyLevel() const { return Store().LoadLong(K(DataKey::EnemyLevel), 0); }

void MyDataManager::SetEnemyLevel(int64_t lLevel) { Store().SaveLong(K(DataKey::EnemyLevel), lLevel); }

// Saturation protects only against int64 overflow; the range of the level is applied when InitAll
// next loads it.
void MyDataManager::AddEnemyLevel(int64_t lNum) { SetEnemyLevel(SaturatingAdd(GetEnemyLevel(), lNum)); }

void MyDataManager::MinusEnemyLevel(int64_t lNum) { SetEnemyLevel(SaturatingSub(GetEnemyLevel(), lNum)); }

int32_t MyDataManager::GetChooseTowerIndex() const { return LoadSound<int32_t>(DataKey::ChooseTowerIndex); }

// Not checked here. The getter repairs what it reads, so after storing 60 it returns 0.
void MyDataManager::SetChooseTowerIndex(int32_t nIndex) { Store().SaveInt(K(DataKey::ChooseTowerIndex), nIndex); }

int64_t MyDataManager::GetCoinPrg() const { return LoadSound<int64_t>(DataKey::CoinPrg); }

int32_t MyDataManager::LoadUpgradeLevel(DataKey key) const { return LoadSound<int32_t>(key); }

int32_t MyDataManager::AddUpgradeLevel(DataKey key, int32_t nNum) {
  // The sum is formed in 64 bits, so a large nNum cannot overflow before the clamp. From level 24,
  // adding 5 gives 29 and stores 25; from level 3, adding -10 stores 0.
  const int64_t v = std::clamp<int64_t>(int64_t{LoadUpgradeLevel(key)} + nNum, 0, kMaxUpgradeLevel);
  Store().SaveInt(K(key), static_cast<int32_t>(v));
  return static_cast<int32_t>(v);
}

int32_t MyDataManager::GetPowerUpgradeLevel() {
  return nPowerUpgradeLevel = LoadUpgradeLevel(DataKey::PowerUpgradeLevel);
}
int32_t MyDataManager::GetSpeedUpgradeLevel() {
  return nSpeedUpgradeLevel = LoadUpgradeLevel(DataKey::SpeedUpgradeLevel);
}
int32_t MyDataManager::GetOfferUpgradeLevel() {
  return nOfferUpgradeLevel = LoadUpgradeLevel(DataKey::OfferUpgradeLevel);
}

void MyDataManager::AddPowerUpgradeLevel(int32_t nNum) {
  // Takes the returned level, which is already clamped; adding nNum to the field itself could
  // leave it above the maximum.
  nPowerUpgradeLevel = AddUpgradeLevel(DataKey::PowerUpgradeLevel, nNum);
}
void MyDataManager::AddSpeedUpgradeLevel(int32_t nNum) {
  nSpeedUpgradeLevel = AddUpgradeLevel(DataKey::SpeedUpgradeLevel, nNum);
}
void MyDataManager::AddOfferUpgradeLevel(int32_t nNum) {
  nOfferUpgradeLevel = AddUpgradeLevel(DataKey::OfferUpgradeLevel, nNum);
}

// --- memory operations --------------------------------------------------------------------------

void MyDataManager::SetDizuoTowerData(int32_t nDizuoIndex, int32_t nTowerIndex) {
  if (!InRange(nDizuoIndex, lstNDizuoTowerIndex))
    return LogBadIndex("SetDizuoTowerData", nDizuoIndex, lstNDizuoTowerIndex.size());
  lstNDizuoTowerIndex[static_cast<size_t>(nDizuoIndex)] = nTowerIndex;
}

void MyDataManager::SetHebingTowerData(int32_t nHebingIndex, int32_t nTowerIndex) {
  if (!InRange(nHebingIndex, lstNHebingTowerIndex))
    return LogBadIndex("SetHebingTowerData", nHebingIndex, lstNHebingTowerIndex.size());
  lstNHebingTowerIndex[static_cast<size_t>(nHebingIndex)] = nTowerIndex;
}

void MyDataManager::SetLstBuyTowerMoney(int32_t nIndex, int64_t lPrice) {
  if (!InRange(nIndex, lstLBuyTowerMoney)) return LogBadIndex("SetLstBuyTowerMoney", nIndex, lstLBuyTowerMoney.size());
  // Only the upper limit is applied here; a price below 1 is replaced when InitAll next loads the
  // list.
  lstLBuyTowerMoney[static_cast<size_t>(nIndex)] = std::min(lPrice, PlayDatas::lMaxLongValue);
}

int64_t MyDataManager::GetLstBuyTowerMoney(int32_t nIndex) const {
  if (!InRange(nIndex, lstLBuyTowerMoney)) {
    LogBadIndex("GetLstBuyTowerMoney", nIndex, lstLBuyTowerMoney.size());
    return PlayDatas::lMaxLongValue;
  }
  const int64_t p = lstLBuyTowerMoney[static_cast<size_t>(nIndex)];
  // A float holds 24 significant bits, so large prices are rounded: with a factor of 1, a stored
  // 16777217 yields 16777216. The rounded figure is the one charged, so displays should use this
  // getter and not the list.
  const float q = PlayDatas::fOffer * static_cast<float>(p);
  // 2^63 is the first float beyond int64; converting it or anything larger (or NaN) is undefined.
  constexpr float kTwo63 = 9223372036854775808.0f;
  // Written as a negated comparison so that NaN, for which every ordering test is false, also ends
  // up here.
  if (!(q < kTwo63)) return PlayDatas::lMaxLongValue;
  if (q < -kTwo63) return std::numeric_limits<int64_t>::min();
  const auto price = static_cast<int64_t>(q);
  // A product below 2^63 can still lie above the game's own cap, so the cap is applied once more.
  return price < PlayDatas::lMaxLongValue ? price : PlayDatas::lMaxLongValue;
}

void MyDataManager::UpgradeBuyTowerMoney(int32_t nIndex) {
  if (!InRange(nIndex, lstLBuyTowerMoney)) return LogBadIndex("UpgradeBuyTowerMoney", nIndex, lstLBuyTowerMoney.size());
  int64_t& p = lstLBuyTowerMoney[static_cast<size_t>(nIndex)];
  p = std::min(SaturatingAdd(p, p / 10), PlayDatas::lMaxLongValue);
  showBuyTowerMoney();
}

void MyDataManager::SetLstBuyTowerCoin(int32_t nIndex, int32_t nCoin) {
  if (!InRange(nIndex, lstNBuyTowerCoin)) return LogBadIndex("SetLstBuyTowerCoin", nIndex, lstNBuyTowerCoin.size());
  lstNBuyTowerCoin[static_cast<size_t>(nIndex)] = nCoin;
}

int32_t MyDataManager::GetLstBuyTowerCoin(int32_t nIndex) const {
  if (!InRange(nIndex, lstNBuyTowerCoin)) {
    LogBadIndex("GetLstBuyTowerCoin", nIndex, lstNBuyTowerCoin.size());
    return std::numeric_limits<int32_t>::max();
  }
  return lstNBuyTowerCoin[static_cast<size_t>(nIndex)];
}

void MyDataManager::UpgradeBuyTowerCoin(int32_t nIndex) {
  if (!InRange(nIndex, lstNBuyTowerCoin)) return LogBadIndex("UpgradeBuyTowerCoin", nIndex, lstNBuyTowerCoin.size());
  int32_t& c = lstNBuyTowerCoin[static_cast<size_t>(nIndex)];
  // Tests before adding because signed overflow is undefined. 2147483645 still rises to
  // 2147483647, while 2147483646 stays put.
  if (c <= std::numeric_limits<int32_t>::max() - 2) c += 2;
}

void MyDataManager::SetTowerLockState(int32_t nIndex, bool bState) {
  if (!InRange(nIndex, lstBTowerLockState)) return LogBadIndex("SetTowerLockState", nIndex, lstBTowerLockState.size());
  // Locking index 0 lasts only until the next InitAll, whose rule unlocks level 1 again.
  lstBTowerLockState[static_cast<size_t>(nIndex)] = bState;
}

void MyDataManager::SetVolume(bool bOnOrOff) { bVolume = bOnOrOff; }

void MyDataManager::SetShadow(bool bOnOrOff) { bShadow = bOnOrOff; }

bool MyDataManager::GetAway() const { return LoadSound<bool>(DataKey::Away); }

void MyDataManager::SetAway(bool bOn) { Store().SaveBool(K(DataKey::Away), bOn); }

int64_t MyDataManager::GetAwayTime() const { return LoadSound<int64_t>(DataKey::AwayTime); }

int64_t MyDataManager::GetAwayRate() const { return LoadSound<int64_t>(DataKey::AwayRate); }

void MyDataManager::SetAwayDeparture(int64_t lUtcSeconds, int64_t lMoneyPerMinute) {
  SaveBatch batch(Store());
  Store().SaveLong(K(DataKey::AwayTime), std::clamp<int64_t>(lUtcSeconds, 0, kMaxAwayTime));
  Store().SaveLong(K(DataKey::AwayRate), std::clamp<int64_t>(lMoneyPerMinute, 0, PlayDatas::lMaxLongValue));
}

// --- save-all -----------------------------------------------------------------------------------

void MyDataManager::SaveAll() {
  if (!bLoaded_) return;
  // Keeps the writes below together, so stored money, towers and prices belong to the same moment.
  SaveBatch batch(Store());
  // The bar fill and the money come from PlayDatas, not from lCoinPrg and lMoney, which keep their
  // values from InitAll. PlayDatas must therefore have received the loaded amounts before the
  // first save-all, or its initial values replace the saved ones.
  SaveCoinPrg(PlayDatas::lDestoryEnemyNum);
  SaveMoney(PlayDatas::lAllMoney);
  SaveHebingTowerData();
  SaveDizuoTowerData();
  SaveBuyTowerMoney();
  SaveBuyTowerCoin();
  SaveTowerLockState();
  SaveVolumeAndShadow();
}

void MyDataManager::SavePurchase(int64_t coinsPaid) {
  SaveBatch batch(Store());
  if (coinsPaid != 0) MinusCoin(coinsPaid);
  SaveAll();
}

void MyDataManager::SaveDizuoTowerData() { Store().SaveIntList(K(DataKey::DizuoTowerIndex), lstNDizuoTowerIndex); }

void MyDataManager::SaveHebingTowerData() { Store().SaveIntList(K(DataKey::HebingTowerIndex), lstNHebingTowerIndex); }

void MyDataManager::SaveMoney(int64_t lAmount) { Store().SaveLong(K(DataKey::Money), lAmount); }

void MyDataManager::SaveBuyTowerMoney() { Store().SaveLongList(K(DataKey::BuyTowerMoney), lstLBuyTowerMoney); }

void MyDataManager::SaveBuyTowerCoin() { Store().SaveIntList(K(DataKey::BuyTowerCoin), lstNBuyTowerCoin); }

void MyDataManager::SaveTowerLockState() { Store().SaveBoolList(K(DataKey::TowerLockState), lstBTowerLockState); }

void MyDataManager::SaveCoinPrg(int64_t lPrg) { Store().SaveLong(K(DataKey::CoinPrg), lPrg); }

void MyDataManager::SaveVolumeAndShadow() {
  Store().SaveBool(K(DataKey::Volume), bVolume);
  Store().SaveBool(K(DataKey::Shadow), bShadow);
}

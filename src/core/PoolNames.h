/*
 * Gathers the string keys for the object pool in one place, so that spawners and templates agree
 * on spelling. The strings are what the lookup sees, and several differ from their member names,
 * so copy the member rather than retyping the text. Inline members give the whole program one copy
 * of each string.
 */
#pragma once
// The names under which the one object pool holds its templates.

#include <array>
#include <string>

struct PoolNames {
  // Names the pool itself: PoolsManager::InitPool looks it up by this string, so a change here
  // must match the pool's own name.
  static inline const std::string POOL = "objs";
  static inline const std::string Enemy = "Enemy";
  static inline const std::string CoinEnemy = "CoinEnemy";
  static inline const std::string FiveMoneyEnemy = "FiveMoneyEnemy";
  static inline const std::string BigEnemy = "BigEnemy";
  static inline const std::string GrowUpEnemy = "GrowUpEnemy";
  static inline const std::string GrowDownEnemy = "GrowDownEnemy";
  static inline const std::string EnemyTowerBox2 = "EnemyTowerBox2";
  static inline const std::string EnemyTowerBox4 = "EnemyTowerBox4";
  static inline const std::string TowerBox2 = "TowerBox2";
  static inline const std::string TowerBox4 = "TowerBox4";
  static inline const std::string CheckEnemy = "CheckEnemy";
  /// Bullet[i]: bullet of tower level index i ("t1Bullet" .. "t50Bullet").
  static const std::array<std::string, 50> Bullet;
  /// Tower[i]: tower of level index i ("T (1)" .. "T (50)").
  static const std::array<std::string, 50> Tower;
  static inline const std::string MoneyMove = "MoneyMove";
  // This string and the destruction effects below start with "EFX_", while the member name carries
  // EFX at its end.
  static inline const std::string GetMoneyEFX = "EFX_GetMoney";
  static inline const std::string EnemyDestoryEFX = "EFX_EnemyDestory";
  static inline const std::string BigEnemyDestoryEFX = "EFX_BigEnemyDestory";
  static inline const std::string CoinEnemyDestoryEFX = "EFX_CoinEnemyDestory";
  static inline const std::string FiveMoneyEnemyDestoryEFX = "EFX_FiveMoneyEnemyDestory";
  static inline const std::string EfxHitBox = "efxHitBox";
  // These two have no underscore after EFX, unlike the effects above.
  static inline const std::string EFXTowerBox2 = "EFXTowerBox2";
  static inline const std::string EFXTowerBox4 = "EFXTowerBox4";
  static inline const std::string EFXGrowUpEnemyDestory = "EFX_GrowUpEnemyDestory";
  // The string is "UIAudioClick", not the member's name.
  static inline const std::string UIAudioNoLoop = "UIAudioClick";
  static inline const std::string AudioNoLoop = "AudioNoLoop";
  static inline const std::string AudioBullet = "AudioBullet";
  static inline const std::string AudioEnemyBehit = "AudioEnemyBehit";
  static inline const std::string AudioEnemyDestory = "AudioEnemyDestory";
};

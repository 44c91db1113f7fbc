/*
 * Checks that BGLight sets its light's shadows to hard or none, first on a bare light and then in
 * the play scene, where the saved setting decides.
 */
#include <gtest/gtest.h>

#include "effects/BGLight.h"
#include "engine/render.h"
#include "scene/ShellScene.h"
#include "support/PlayWorld.h"

TEST(BGLight, SwitchesTheLightsShadowsBetweenHardAndNone) {
  World w;
  GameObject* sun = w.CreateGameObject("Sun");
  auto* light = sun->AddComponent<Light>();
  auto* bg = sun->AddComponent<BGLight>();
  bg->light = light;
  EXPECT_EQ(BGLight::_instance, bg);
  bg->CloseShadow();
  EXPECT_EQ(light->shadows, LightShadows::None);
  // Closing twice stays at None: the call sets a state and does not toggle it.
  bg->CloseShadow();
  EXPECT_EQ(light->shadows, LightShadows::None);
  bg->OpenShadow();
  EXPECT_EQ(light->shadows, LightShadows::Hard);
  bg->light = nullptr;  // no light set in the scene: nothing to switch, nothing breaks
  bg->CloseShadow();
  EXPECT_EQ(light->shadows, LightShadows::Hard);
  w.DestroyImmediate(sun);
  EXPECT_EQ(BGLight::_instance, nullptr);
}

TEST(BGLight, PlaySceneWiresItToTheSunAndFollowsTheSavedSetting) {
  for (bool shadow : {true, false}) {
    MemorySaveStore store;
    // Stored before the play world is built, since the test runs no frame of its own before
    // checking.
    store.SaveBool("Shadow", shadow);
    testsupport::PlayWorld play(store);
    ASSERT_NE(BGLight::_instance, nullptr);
    Light* sun = Light::Sun(play.world());
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(BGLight::_instance->light, sun);
    EXPECT_EQ(sun->shadows, shadow ? LightShadows::Hard : LightShadows::None) << shadow;
  }
}

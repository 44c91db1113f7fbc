// The popup table is the one description of the offers: the scene builds what it lists, the advert
// routing grants what it names, and the README lists the same script names.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ads/ADSManager.h"
#include "core/ModalScreen.h"
#include "core/UITarget.h"
#include "engine/savestore.h"
#include "platform/headless/MemorySaveStore.h"
#include "screens/PlayUI.h"
#include "screens/PopupRegistry.h"
#include "support/PlayWorld.h"

namespace {

// Collects both button names of each popup. A set drops duplicates, so a name used twice shows up
// as a smaller size, which the uniqueness test relies on.
std::set<std::string> TableNames() {
  std::set<std::string> names;
  for (const PopupKind& p : PopupRegistry::All()) {
    names.insert(PopupRegistry::UIName(p, p.advert));
    names.insert(PopupRegistry::UIName(p, p.other));
  }
  return names;
}

TEST(PopupRegistry, KindsAndButtonNamesAreUniqueAndFoundByKind) {
  std::set<std::string> kinds;
  for (const PopupKind& p : PopupRegistry::All()) {
    EXPECT_TRUE(kinds.insert(p.kind).second) << p.kind << " is listed twice";
    // Addresses are compared, so Find has to return the table's own entry and not an equal copy.
    // IndexOf must lead back to the same entry.
    EXPECT_EQ(PopupRegistry::Find(p.kind), &p);
    EXPECT_EQ(&PopupRegistry::All()[PopupRegistry::IndexOf(p)], &p);
    EXPECT_STRNE(p.advert.name, p.other.name) << p.kind;
  }
  // Two different names per popup, with none shared between popups, give exactly twice the number
  // of kinds.
  EXPECT_EQ(TableNames().size(), 2 * PopupRegistry::kCount);
  EXPECT_EQ(PopupRegistry::Find("menu"), nullptr);
}

TEST(PopupRegistry, TheSceneBuildsEveryListedPopupWithItsNamedButtons) {
  MemorySaveStore store;
  testsupport::PlayWorld w(store);
  const PlayUI* ui = PlayUI::_instance;
  ASSERT_NE(ui, nullptr);
  for (const PopupKind& p : PopupRegistry::All()) {
    const PlayUI::PopupParts* parts = ui->Parts(p.kind);
    ASSERT_NE(parts, nullptr) << p.kind;
    GameObject* root = parts->root;
    ASSERT_NE(root, nullptr) << p.kind;
    EXPECT_EQ(root->name, p.objectName);
    EXPECT_EQ(ui->PopupObject(p.kind), root);
    // Checked both ways: a modal popup must carry the ModalScreen component, and one that is not
    // modal must not.
    EXPECT_EQ(root->GetComponent<ModalScreen>() != nullptr, p.modal) << p.kind;
    // Pairs each button's table entry with the object built for it, so the same checks run for the
    // advert button and the other one.
    for (const auto& [b, button] : {std::pair{&p.advert, parts->advert}, std::pair{&p.other, parts->other}}) {
      ASSERT_NE(button, nullptr) << p.kind << "/" << b->name;
      // A shown popup's targets are live; a hidden one's are found on the button itself.
      const UITarget* t = button->GetComponent<UITarget>();
      ASSERT_NE(t, nullptr) << PopupRegistry::UIName(p, *b);
      EXPECT_EQ(t->targetName, PopupRegistry::UIName(p, *b));
      EXPECT_TRUE(button->transform()->IsChildOf(root->transform())) << PopupRegistry::UIName(p, *b);
    }
  }
}

TEST(PopupRegistry, OpenPopupIsTheOneOnTop) {
  MemorySaveStore store;
  testsupport::PlayWorld w(store);
  PlayUI* ui = PlayUI::_instance;
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->OpenPopup(), nullptr);
  const PopupKind* box = PopupRegistry::Find("box");
  const PopupKind* five = PopupRegistry::Find("five");
  ASSERT_TRUE(box && five);
  // The objects are switched on directly, without the game's own opening steps, so only the choice
  // of the top popup is tested.
  ui->PopupObject("box")->SetActive(true);
  EXPECT_STREQ(ui->OpenPopup(), "box");
  ui->PopupObject("five")->SetActive(true);
  EXPECT_STREQ(ui->OpenPopup(), "five") << "the five-fold offer opens over another popup";
  ui->PopupObject("five")->SetActive(false);
  ui->PopupObject("box")->SetActive(false);
  EXPECT_EQ(ui->OpenPopup(), nullptr);
}

TEST(PopupRegistry, TheAdvertRoutingGrantsWhatThePopupsName) {
  MemorySaveStore store;
  testsupport::PlayWorld w(store);
  for (const PopupKind& p : PopupRegistry::All()) {
    // The reward's enum value is the index into both grant tables. The bound is asserted first,
    // because a reward beyond the tables would read outside them.
    const auto i = static_cast<size_t>(p.reward);
    ASSERT_LT(i, ADSManager::completedGrants.size()) << p.kind;
    // A popup that names a grant must find the same operation in the routing table. One that names
    // none must find an empty entry, or the advert's outcome would grant something the popup does
    // not list. The skipped outcome follows the same rule.
    if (p.completed.grant) EXPECT_EQ(ADSManager::completedGrants[i].operation, p.completed.operation) << p.kind;
    else EXPECT_FALSE(ADSManager::completedGrants[i].grant) << p.kind << " grants at once, not on the outcome";
    if (p.skipped.grant) EXPECT_EQ(ADSManager::skippedGrants[i].operation, p.skipped.operation) << p.kind;
    else EXPECT_FALSE(ADSManager::skippedGrants[i].grant) << p.kind;
  }
}

TEST(PopupRegistry, TheReadmeListsTheSameScriptNamesAndKinds) {
  std::ifstream in(std::string(ML_SOURCE_DIR) + "/README.md");
  std::stringstream s;
  s << in.rdbuf();
  const std::string readme = s.str();
  // A README that cannot be opened reads as an empty string, so it is caught here and not reported
  // as a long list of missing names.
  ASSERT_FALSE(readme.empty());
  std::set<std::string> listed;
  // The captured group leaves out the backticks and the `ui:` prefix, which the table's names do
  // not have either. Only lower-case letters match, so a button name with a digit or an underscore
  // would not be found.
  static const std::regex kName(R"(`ui:(popup/[a-z]+/[a-z]+)`)");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), kName); it != std::sregex_iterator(); ++it)
    listed.insert((*it)[1].str());
  EXPECT_EQ(listed, TableNames());

  // The dump's "popup" field: "the open popup: box, chance, ... or coin, else `null`".
  std::smatch m;
  // The list must stay on one line, because the pattern allows only lower-case letters, commas and
  // spaces before ", else".
  ASSERT_TRUE(std::regex_search(readme, m, std::regex(R"(the open popup: ([a-z, ]+), else)")));
  std::set<std::string> kinds, table;
  static const std::regex kWord("[a-z]+");
  // The regex iterators point into the string they search, so the list needs a named string that
  // outlives the loop. The word "or" is dropped there because it is not a kind.
  const std::string list = m[1].str();
  for (auto it = std::sregex_iterator(list.begin(), list.end(), kWord); it != std::sregex_iterator(); ++it)
    if (it->str() != "or") kinds.insert(it->str());
  for (const PopupKind& p : PopupRegistry::All()) table.insert(p.kind);
  EXPECT_EQ(kinds, table);
}

}  // namespace

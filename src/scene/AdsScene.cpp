/*
 * Turns the "ads" section into three screens under the shell's UI root: a banner, a full-screen
 * advert card and a rating dialog. Each builder makes its screen, then puts a view component on
 * one shared holder object and gives it pointers to the parts it drives; the card's view also
 * receives the texts and the list of advertisers. BuildAdsScene keeps the holder inactive until
 * all three builders have run, and only then creates the advert manager and the analytics object.
 * A value that is out of range stops the build with an error that names the node.
 */
#include "scene/AdsScene.h"

#include "ads/ADSManager.h"
#include "ads/AdBanner.h"
#include "ads/AdCard.h"
#include "ads/RatingPrompt.h"
#include "ads/VelmoAnalyticsNetwork.h"
#include "core/ModalScreen.h"
#include "core/UITarget.h"
#include "engine/ui.h"
#include "scene/ShellScene.h"
#include "scene/UIBuild.h"

namespace {

using namespace uibuild;

Vector2 Square(float s) { return {s, s}; }

/// A sliced pill with a centred label; the label style carries its text.
GameObject* Tag(World& w, Transform* parent, const std::string& name, const SceneNode& n, const std::string& prefix,
                int depth) {
  // The prefix selects the keys: "tag" reads tagPos, tagSize and tagColor from n, while the
  // label's style and text come from the nested "tag" node. With depth 3 the pill lies at 3 and
  // its text at 4.
  GameObject* tag = Make(w, name, parent, n.UIPos(prefix + "Pos"));
  AddSprite(tag, "button", n.UISize(prefix + "Size"), n.Col(prefix + "Color"), depth);
  AddLabel(Make(w, "Label", tag->transform(), {0, 2}), n[prefix], n[prefix].Str("text"), depth + 1);
  return tag;
}

// The card's screen and its AdCard sit on different objects. The view lives on the holder and
// reaches the screen through objCard, so it does not depend on whether the screen itself is
// active.
void BuildCard(World& w, Transform* root, Transform* holder, const SceneNode& ads) {
  const SceneNode n = ads["card"];
  GameObject* card = ScreenRoot(w, root, "AdCard", n.Int("depth", 0, 10000));
  card->AddComponent<ModalScreen>();
  AddBlocker(w, card->transform(), n.Col("dim"));

  auto* view = holder->gameObject->AddComponent<AdCard>();
  view->objCard = card;
  // The advert fills the screen, as a phone's full-screen advert does: the advertiser's colour from
  // edge to edge, the tag and the close button along the top edge, the countdown along the bottom
  // and the advert itself in the middle.
  GameObject* panel = Make(w, "Panel", card->transform());
  view->sprPanel = AddSprite(panel, "white", {1080.0f, 1920.0f}, Color(1.0f), 1, UISpriteType::Simple);
  auto* cover = panel->AddComponent<UIAnchor>();
  cover->stretch = true;
  cover->Apply();
  Transform* p = panel->transform();
  // Makes an empty object anchored to one side of the screen. Positions of its children, such as
  // closePos or progressPos, are therefore offsets from that edge and not from the middle of the
  // screen.
  auto edge = [&](const char* name, UIPivot side) {
    GameObject* g = Make(w, name, card->transform());
    auto* a = g->AddComponent<UIAnchor>();
    a->side = side;
    a->Apply();
    return g->transform();
  };
  Transform* top = edge("Top", UIPivot::Top);
  Transform* bottom = edge("Bottom", UIPivot::Bottom);

  Tag(w, top, "Sponsored", n, "tag", 3);
  view->lblSponsor = AddLabel(Make(w, "Network", top, n.UIPos("sponsorPos")), n["sponsor"], "", 3);

  GameObject* close = Make(w, "BtnClose", top, n.UIPos("closePos"));
  const float closeSize = n.Float("closeSize", 60.0f, 300.0f);
  AddSprite(close, "button_circle", Square(closeSize), n.Col("closeColor"), 4, UISpriteType::Simple);
  // The icon is half as wide as its button, so the allowed 60 to 300 for closeSize gives an icon
  // of 30 to 150.
  AddSprite(Make(w, "Icon", close->transform()), "close", Square(closeSize * 0.5f), n.Col("closeIcon"), 5,
            UISpriteType::Simple);
  UIButton::Get(close);
  UITarget::Attach(close, "ad/close");
  view->btnClose = close;

  GameObject* pic = Make(w, "Picture", p, n.UIPos("picturePos"));
  const float back = n.Float("pictureBack", 10.0f, 1000.0f);
  // The white tints, the star and the empty texts from here on are starting values. What an
  // advertiser shows is copied into view->creatives further down.
  view->sprDisc = AddSprite(pic, "circle", Square(back), Color(1.0f), 2, UISpriteType::Simple);
  view->sprPicture = AddSprite(Make(w, "Icon", pic->transform()), "star",
                               Square(n.Float("pictureSize", 10.0f, 1000.0f)), Color(1.0f), 3, UISpriteType::Simple);
  view->lblHeadline = AddLabel(Make(w, "Headline", p, n.UIPos("headlinePos")), n["headline"], "", 3);
  view->lblBody = AddLabel(Make(w, "Body", p, n.UIPos("bodyPos")), n["body"], "", 3);
  GameObject* action = Make(w, "Action", p, n.UIPos("actionPos"));
  view->sprAction = AddSprite(action, "button", n.UISize("actionSize"), Color(1.0f), 3);
  view->lblAction = AddLabel(Make(w, "Label", action->transform(), {0, 4}), n["action"], "", 4);

  GameObject* bar = Make(w, "Progress", bottom, n.UIPos("progressPos"));
  const Vector2 barSize = n.UISize("progressSize");
  AddSprite(bar, "bar_bg", barSize, n.Col("progressBack"), 3);
  // The fill hangs from the left end of the bar and gets a left pivot, so a change of its width
  // moves only the right end. For a bar 600 wide it sits at x = -300, and progressWidth keeps the
  // 600 as the full width.
  UISprite* fill =
      AddSprite(Make(w, "Fill", bar->transform(), {-barSize.x * 0.5f, 0}), "bar_fill", barSize, Color(1.0f), 4);
  fill->pivot = UIPivot::Left;
  view->sprProgress = fill;
  view->progressWidth = barSize.x;
  view->lblCountdown = AddLabel(Make(w, "Countdown", bottom, n.UIPos("countdownPos")), n["countdown"], "", 3);

  view->textSponsor = n.Str("sponsorText");
  view->textRewardIn = n.Str("rewardIn");
  view->textRewardEarned = n.Str("rewardEarned");
  view->textCloseIn = n.Str("closeIn");
  view->textClosable = n.Str("closable");
  const SceneNode list = n["creatives"];
  // An empty list stops the build, so the view has at least one creative to pick from.
  if (list.size() == 0) list.Fail("needs at least one advertiser");
  for (size_t i = 0; i < list.size(); ++i) {
    const SceneNode c = list[i];
    AdCard::Creative k;
    k.headline = c.Str("headline");
    k.body = c.Str("body");
    k.action = c.Str("action");
    k.picture = c.Str("picture");
    k.color = c.Col("color");
    k.accent = c.Col("accent");
    view->creatives.push_back(k);
  }
  const SceneNode nets = ads["sim"]["networks"];
  // The position in this list is the network's index, here for the names and in ReadSimAdConfig
  // for the delays, so reordering the data renumbers the networks. The size check also keeps the
  // loop below inside the list.
  if (nets.size() != static_cast<size_t>(kAdNetworkCount)) nets.Fail("needs exactly two networks");
  for (int i = 0; i < kAdNetworkCount; ++i)
    view->networkNames[static_cast<size_t>(i)] = nets[static_cast<size_t>(i)].Str("name");
}

void BuildBanner(World& w, Transform* root, Transform* holder, const SceneNode& ads, float height) {
  const SceneNode n = ads["banner"];
  GameObject* banner = ScreenRoot(w, root, "AdBanner", n.Int("depth", 0, 10000));
  auto* anchor = banner->AddComponent<UIAnchor>();
  anchor->side = UIPivot::Top;
  // The offset moves the banner down by half its height, which puts its upper edge on the top of
  // the screen: a height of 120 gives -60.
  anchor->offset = {0.0f, -height * 0.5f};
  AddSprite(banner, "white", {1080.0f, height}, n.Col("color"), 0, UISpriteType::Simple);
  banner->AddComponent<UIBoxCollider>();
  Tag(w, banner->transform(), "Tag", n, "tag", 1);
  // The advertiser's name and line start right of the tag, left-aligned.
  AddLabel(Make(w, "Title", banner->transform(), n.UIPos("titlePos")), n["title"], n.Str("titleText"), 1)->pivot =
      UIPivot::Left;
  AddLabel(Make(w, "Line", banner->transform(), n.UIPos("linePos")), n["line"], n.Str("lineText"), 1)->pivot =
      UIPivot::Left;
  Tag(w, banner->transform(), "Action", n, "action", 1);
  holder->gameObject->AddComponent<AdBanner>()->objBanner = banner;
}

// Places, sizes and texts come from ads.rating, but the dimming, panel colour, text styles and the
// colour of the rate button come from shell.dialog. A change to the shell's dialog style therefore
// changes this prompt too.
void BuildRatingPrompt(World& w, Transform* root, Transform* holder, const SceneNode& ads, const SceneNode& shell) {
  const SceneNode n = ads["rating"];
  const SceneNode style = shell["dialog"];
  GameObject* dialog = ScreenRoot(w, root, "RatingPrompt", n.Int("depth", 0, 10000));
  dialog->AddComponent<ModalScreen>();
  AddBlocker(w, dialog->transform(), style.Col("dim"));
  GameObject* panel = Make(w, "Panel", dialog->transform(), n.UIPos("panelPos"));
  const Vector2 size = n.UISize("panelSize");
  AddSprite(panel, "panel", size, style.Col("panelColor"), 1);
  Transform* p = panel->transform();
  // titleDrop is measured down from the panel's upper edge: a panel 800 high with a drop of 90
  // puts the title at y = 310.
  AddLabel(Make(w, "Title", p, {0, size.y * 0.5f - n.Float("titleDrop", 0.0f, 2000.0f)}), style["title"],
           n.Str("title"), 2);
  const Vector2 stars = n.UIPos("starsPos");
  const float gap = n.Float("starGap", 0.0f, 400.0f);
  // Subtracting 2 centres the five stars on starsPos: a gap of 100 gives offsets of -200, -100, 0,
  // 100 and 200.
  for (int i = 0; i < 5; ++i)
    AddSprite(Make(w, "Star" + std::to_string(i + 1), p, {stars.x + gap * static_cast<float>(i - 2), stars.y}), "star",
              Square(n.Float("starSize", 8.0f, 400.0f)), n.Col("starColor"), 2, UISpriteType::Simple);
  AddLabel(Make(w, "Message", p, n.UIPos("messagePos")), style["message"], n.Str("message"), 2);
  auto* view = holder->gameObject->AddComponent<RatingPrompt>();
  view->objDialog = dialog;
  view->btnRate =
      AddButton(w, p, "BtnRate", style["button"], style.Col("yesColor"), n.UIPos("ratePos"), n.Str("rate"), 3);
  view->btnLater =
      AddButton(w, p, "BtnLater", style["button"], n.Col("laterColor"), n.UIPos("laterPos"), n.Str("later"), 3);
  UITarget::Attach(view->btnRate, "rating/rate");
  UITarget::Attach(view->btnLater, "rating/later");
}

}  // namespace

// Needs only the scene data and no world, so the timings can be read without building any object.
SimAdTimings ReadSimAdConfig(const SceneData& data) {
  const SceneNode sim = data["ads"]["sim"];
  SimAdTimings c;
  const SceneNode nets = sim["networks"];
  if (nets.size() != static_cast<size_t>(kAdNetworkCount)) nets.Fail("needs exactly two networks");
  for (int i = 0; i < kAdNetworkCount; ++i)
    c.readyDelay[static_cast<size_t>(i)] = nets[static_cast<size_t>(i)].Float("readyDelay", 0.0f, 3600.0f);
  c.rewardedSeconds = sim.Float("rewardedSeconds", 1.0f, SimAdTimings::kMaxRewardedSeconds);
  // The upper limit is the rewarded time read just above, so that line must stay first. With 15
  // rewarded seconds, an interstitial may last 0 to 15.
  c.interstitialSeconds = sim.Float("interstitialSeconds", 0.0f, c.rewardedSeconds);
  return c;
}

void BuildAdsScene(World& world, const SceneData& data) {
  const SceneNode ads = data["ads"];
  const SceneNode shell = data["shell"];
  UIRoot* ui = FindShellUIRoot(world);
  // The screens need a parent, so BuildShellScene has to run before this function.
  if (!ui) ads.Fail("the adverts need the shell's UI root");
  Transform* root = ui->transform;

  // The drawings of the simulated services watch them from an object that stays active; it turns
  // on once their fields are set, so their Awake sees them.
  GameObject* holder = world.CreateGameObject("SimServiceViews", root);
  holder->SetActive(false);
  BuildBanner(world, root, holder->transform(), ads, shell.Float("bannerHeight", 0.0f, 400.0f));
  BuildCard(world, root, holder->transform(), ads);
  BuildRatingPrompt(world, root, holder->transform(), ads, shell);
  // The returned timings are dropped; the call matters for its checks, which stop the build on a
  // bad timing before the holder is turned on.
  ReadSimAdConfig(data);
  holder->SetActive(true);

  // Both objects are made after the holder is active, so the three views already exist and have
  // their fields set by then.
  world.CreateGameObject("ADSManager")->AddComponent<ADSManager>();
  world.CreateGameObject("VelmoAnalyticsNetwork")->AddComponent<VelmoAnalyticsNetwork>();
}

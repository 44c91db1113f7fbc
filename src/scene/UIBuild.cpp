/*
 * Turns scene-data nodes into canvas objects with sprites, labels, buttons, panels and tweens.
 * Every builder that creates an object goes through Make, and the returned object is the parent or
 * host for what comes next. Label styles pass through a LabelLook, so a style can be read once and
 * used for several labels. Depths are given by the caller, and composite widgets stack their own
 * parts from there. Screens and fade notices come back inactive; a notice is then started through
 * ShowFadeNotice.
 */
#include "scene/UIBuild.h"

namespace uibuild {

GameObject* Make(World& w, const std::string& name, Transform* parent, Vector2 pos) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->transform()->SetLocalPosition({pos.x, pos.y, 0.0f});
  return g;
}

// Optional keys are probed with Has before they are read, so a node without them leaves the
// optionals empty and AddLabel keeps the label's own defaults. The two numbers after a key are the
// range passed to the reader.
LabelLook ReadLabelLook(const SceneNode& n) {
  LabelLook look;
  look.fontSize = n.Int("size", 8, 400);
  look.bold = n.Has("bold") && n.Bool("bold");
  look.color = n.Col("color");
  if (n.Has("wrapWidth")) look.wrapWidth = n.Float("wrapWidth", 10.0f, 4000.0f);
  if (n.Has("outline")) {
    look.outlineColor = n["outline"].Col("color");
    look.outlineWidth = n["outline"].Float("width", 0.0f, 40.0f);
  }
  return look;
}

UILabel* AddLabel(GameObject* g, const SceneNode& n, const std::string& text, int depth) {
  return AddLabel(g, ReadLabelLook(n), text, depth);
}

UILabel* AddLabel(GameObject* g, const LabelLook& look, const std::string& text, int depth) {
  auto* l = g->AddComponent<UILabel>();
  l->fontSize = look.fontSize;
  l->fontStyle = look.bold ? FontStyle::Bold : FontStyle::Regular;
  l->color = look.color;
  l->depth = depth;
  // A wrapping label keeps its width fixed and grows in height with its text.
  if (look.wrapWidth) {
    l->overflow = UILabelOverflow::ResizeHeight;
    l->width = *look.wrapWidth;
  }
  if (look.outlineColor) {
    l->effect = UILabelEffect::Outline;
    l->effectColor = *look.outlineColor;
    l->effectDistance = Vector2(look.outlineWidth);
  }
  l->SetText(text);
  return l;
}

UISprite* AddSprite(GameObject* g, const std::string& picture, Vector2 size, const Color& c, int depth,
                    UISpriteType type) {
  auto* s = g->AddComponent<UISprite>();
  s->SetSpriteName(picture);
  s->type = type;
  s->SetDimensions(size.x, size.y);
  s->color = c;
  s->depth = depth;
  return s;
}

GameObject* AddBlocker(World& w, Transform* parent, const Color& c) {
  GameObject* dim = Make(w, "Dim", parent);
  // Depth 0 keeps the layer at the bottom of its panel; the 1080 x 1920 size is only a start, as
  // the anchor stretches it.
  AddSprite(dim, "white", {1080, 1920}, c, 0, UISpriteType::Simple);
  auto* a = dim->AddComponent<UIAnchor>();
  a->stretch = true;
  a->stretchMargin = 8.0f;
  a->Apply();
  dim->AddComponent<UIBoxCollider>();
  return dim;
}

GameObject* AddButton(World& w, Transform* parent, const std::string& name, const SceneNode& style, const Color& c,
                      Vector2 pos, const std::string& text, int depth) {
  GameObject* b = Make(w, name, parent, pos);
  AddSprite(b, "button", style.UISize("size"), c, depth);
  UIButton::Get(b);
  // The caption takes depth + 1 to be drawn over its sprite, so a button uses up two depths: 5 and
  // 6 for a depth of 5.
  AddLabel(Make(w, "Label", b->transform(), {0, 4}), style["text"], text, depth + 1);
  return b;
}

GameObject* ScreenRoot(World& w, Transform* root, const std::string& name, int depth) {
  GameObject* g = Make(w, name, root);
  g->SetActive(false);  // its component wires it up when the scene turns it on
  auto* p = g->AddComponent<UIPanel>();
  p->depth = depth;
  return g;
}

FadeNotice AddFadeNotice(World& w, Transform* parent, const std::string& name, const SceneNode& n, Vector2 pos) {
  GameObject* g = Make(w, name, parent, pos);
  auto* p = g->AddComponent<UIPanel>();
  p->depth = n.Int("depth", 0, 10000);
  AddSprite(g, "panel", n.UISize("size"), n.Col("color"), 0);
  UILabel* label = AddLabel(Make(w, "Text", g->transform(), {0, 4}), n["label"], n.Str("text"), 1);
  auto* tw = g->AddComponent<TweenAlpha>();
  tw->from = 1.0f;
  tw->to = 0.0f;
  // The hold is the tween's delay: with hold 2 and fade 0.5 the notice is hidden 2.5 seconds after
  // it was shown.
  tw->delay = n.Float("hold", 0.0f, 10.0f);
  tw->duration = n.Float("fade", 0.05f, 10.0f);
  tw->ignoreTimeScale = false;
  // The tween must not run until ShowFadeNotice plays it.
  tw->SetEnabled(false);
  tw->AddOnFinished("Hide", [g] { g->SetActive(false); });
  g->SetActive(false);
  return {g, tw, label};
}

void ShowFadeNotice(const FadeNotice& notice) {
  if (!notice.obj) return;
  notice.obj->SetActive(true);
  if (notice.fade) {
    // Rewinding first lets a notice shown again in mid-fade get its whole hold once more.
    notice.fade->ResetToBeginning();
    notice.fade->PlayForward();
  }
}

}  // namespace uibuild

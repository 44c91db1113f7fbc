/*
 * Turns a list of cells into one display that fits a single screenshot. BuildGallery picks a sheet
 * by name; that sheet's function fills a vector of Cell values and hands it to BuildSheet.
 * BuildSheet makes a holder, a model and a label for each cell, runs the cell's own hook for child
 * models, and last places the camera and sun from the grid's size. The cells are gone once the
 * sheet is built; only the world's objects remain.
 */
#include "app/Gallery.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "effects/art/ModelFactory.h"
#include "engine/render.h"
#include "engine/text3d.h"

namespace {

/// One cell of a sheet: a holder tilted towards the camera, the model turned on it, a label above.
struct Cell {
  std::string label;
  MeshPtr mesh;
  Vector3 scale{1.0f};
  float yaw = 0.0f;          // degrees about the model's own up
  Vector3 offset{0.0f};      // of the model inside the cell
  float labelHeight = 1.0f;  // above the cell's floor, in sheet units
  Color color{1.0f};
  // Called with the model's transform once the model exists, so children inherit its yaw, scale
  // and offset; empty means no children.
  std::function<void(World&, Transform*)> extra;  // children such as rotors or a display tower
};

// The pose is local to `parent`, so a model hung on another one moves, turns and scales with it.
GameObject* AddModel(World& world, Transform* parent, const std::string& name, const MeshPtr& mesh, const Vector3& pos,
                     const Quaternion& rot, const Vector3& scale, const Color& color) {
  GameObject* g = world.CreateGameObject(name, parent);
  g->transform()->SetLocalPosition(pos);
  g->transform()->SetLocalRotation(rot);
  g->transform()->SetLocalScale(scale);
  auto* mr = g->AddComponent<MeshRenderer>();
  mr->mesh = mesh;
  mr->SetColor(color);
  return g;
}

// `pos` is the middle of the text's lower edge, so larger text grows upwards, away from the model.
void AddLabel(World& world, Transform* parent, const std::string& text, const Vector3& pos, float size) {
  GameObject* g = world.CreateGameObject("Label " + text, parent);
  g->transform()->SetLocalPosition(pos);
  auto* t = g->AddComponent<TextMesh>();
  t->text = text;
  t->characterSize = size;
  t->color = Color(1.0f);
  t->anchor = TextAnchor::LowerCenter;
  t->faceCamera = true;
}

/// Camera looking straight along +z at the middle of a sheet `width` x `height`, far enough back for
/// the whole sheet to fit the portrait screen; a sun from the upper left behind the camera.
void AddViewAndLight(World& world, const Vector3& centre, float width, float height, float margin) {
  constexpr float kFov = 30.0f;
  const float aspect = static_cast<float>(world.screenWidth()) / static_cast<float>(std::max(1, world.screenHeight()));
  // Half the height the view must cover, for the sheet's height or for its width, whichever needs
  // more. At 1080 x 1920 (aspect 0.5625) the 9.6 x 10.8 enemy sheet needs 4.8 / 0.5625 = 8.53 for
  // its width against 5.4, and the margin of 1.08 makes 9.61.
  const float halfH = std::max(height * 0.5f, width * 0.5f / aspect) + margin;
  // Half the view angle is 15 degrees, tangent about 0.268, so a half height of 9.61 gives a
  // distance of about 35.9.
  const float dist = halfH / std::tan(kFov * 0.5f * 3.14159265f / 180.0f);

  GameObject* cam = world.CreateGameObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(centre - Vector3(0.0f, 0.0f, dist));
  cam->transform()->LookAt(centre);
  auto* c = cam->AddComponent<Camera>();
  c->fieldOfView = kFov;
  c->farClipPlane = dist * 3.0f + 100.0f;

  GameObject* sun = world.CreateGameObject("Sun");
  sun->transform()->SetRotation(Quat::Euler(40.0f, 30.0f, 0.0f));
  auto* light = sun->AddComponent<Light>();
  light->shadows = LightShadows::Hard;
}

/// Lays the cells out in rows of `columns`, first row at the top, and frames them.
void BuildSheet(World& world, const std::string& name, const std::vector<Cell>& cells, int columns, float stepX,
                float stepY, float tiltDeg, float labelSize) {
  GameObject* root = world.CreateGameObject("Gallery " + name);
  // Rounded up so that a part-filled last row counts: 23 cells in 4 columns give 26 / 4 = 6 rows.
  const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
  const float width = stepX * static_cast<float>(columns);
  const float height = stepY * static_cast<float>(rows);
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& cell = cells[i];
    const int col = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    GameObject* holder = world.CreateGameObject("Cell " + cell.label, root->transform());
    // Columns are centred on x = 0 and the last row stands at y = 0: a 3 x 3 sheet with steps 3.2
    // and 3.6 has x at -3.2, 0 and 3.2, and its first row at y = 7.2.
    holder->transform()->SetLocalPosition({(static_cast<float>(col) - static_cast<float>(columns - 1) * 0.5f) * stepX,
                                           static_cast<float>(rows - 1 - row) * stepY, 0.0f});
    // Tip the cell's top towards the camera (at -z) so that tops show as well as fronts.
    holder->transform()->SetLocalRotation(Quat::Euler(-tiltDeg, 0.0f, 0.0f));
    // The tilt is on the holder and the yaw on the model, so the model turns about its own tilted
    // axis.
    GameObject* model = AddModel(world, holder->transform(), cell.label, cell.mesh, cell.offset,
                                 Quat::Euler(0.0f, cell.yaw, 0.0f), cell.scale, cell.color);
    if (cell.extra) cell.extra(world, model->transform());
    // Hung on the holder, beside the model: the model's scale and offset do not reach it, so
    // labelHeight must already include them.
    AddLabel(world, holder->transform(), cell.label, {0.0f, cell.labelHeight, 0.0f}, labelSize);
  }
  // Models and labels rise above their cell's floor, so the middle is lowered: 0.4 of a step stays
  // below the lowest floor and 0.6 above the highest, before the margin. For three rows of 3.6 the
  // middle is 5.4 - 1.44 = 3.96.
  AddViewAndLight(world, {0.0f, height * 0.5f - stepY * 0.4f, 0.0f}, width, height, stepY * 0.3f);
}

void TowerSheet(World& world) {
  std::vector<Cell> cells;
  for (int level = 1; level <= ModelFactory::kMaxTowerLevel; ++level) {
    Cell c;
    c.label = std::to_string(level);
    c.mesh = ModelFactory::TowerMesh(level);
    c.yaw = 205.0f;  // three-quarter view of the front
    c.labelHeight = ModelFactory::TowerLabelHeight(level);
    cells.push_back(std::move(c));
  }
  BuildSheet(world, "towers", cells, 5, 2.3f, 3.2f, 20.0f, 0.6f);
}

void EnemySheet(World& world) {
  struct Item {
    const char* label;
    EnemyKind kind;
    float growY;
  };
  const Item items[] = {
      {"Enemy", EnemyKind::Enemy, 1.0f},
      {"CoinEnemy", EnemyKind::CoinEnemy, 1.0f},
      {"FiveMoneyEnemy", EnemyKind::FiveMoneyEnemy, 1.0f},
      {"BigEnemy", EnemyKind::BigEnemy, 1.0f},
      {"GrowUpEnemy", EnemyKind::GrowUpEnemy, 3.0f},
      {"GrowDownEnemy", EnemyKind::GrowDownEnemy, 5.0f},
      {"EnemyTowerBox2", EnemyKind::TowerBox2, 1.0f},
      {"EnemyTowerBox4", EnemyKind::TowerBox4, 1.0f},
      {"CheckEnemy", EnemyKind::CheckEnemy, 1.0f},
  };
  std::vector<Cell> cells;
  for (const Item& it : items) {
    Cell c;
    c.label = it.label;
    c.mesh = ModelFactory::EnemyMesh(it.kind);
    c.scale = {1.0f, it.growY, 1.0f};
    c.yaw = 25.0f;  // they face -z already, towards the camera
    const bool grows = it.kind == EnemyKind::GrowUpEnemy || it.kind == EnemyKind::GrowDownEnemy;
    // EnemyLabelHeight gets only the kind, not the stretch, so the two stretched kinds are
    // measured from the mesh: a top at 1.0 stretched 3 times puts the label at 3.1.
    c.labelHeight = grows ? c.mesh->boundsMax.y * it.growY + 0.1f : ModelFactory::EnemyLabelHeight(it.kind);
    cells.push_back(std::move(c));
  }
  BuildSheet(world, "enemies", cells, 3, 3.2f, 3.6f, 20.0f, 0.35f);
}

void EffectSheet(World& world) {
  std::vector<Cell> cells;
  // The 23 cells added below fit, so push_back does not move them; past 32, a pointer kept across
  // a later add would dangle.
  cells.reserve(32);  // `add` hands out pointers into it
  auto add = [&](std::string label, MeshPtr mesh, Vector3 scale = Vector3(1.0f), float yaw = 200.0f,
                 Vector3 offset = Vector3(0.0f)) {
    Cell c;
    c.label = std::move(label);
    c.mesh = std::move(mesh);
    c.scale = scale;
    c.yaw = yaw;
    c.offset = offset;
    // The mesh's top after scale and offset, plus a gap: a top at 0.5 with scale 2 and offset 0.8
    // gives 0.8 + 1.0 + 0.45 = 2.25. The mesh must not be null. Children from `extra` are not
    // counted, so some cells below replace this height.
    c.labelHeight = offset.y + c.mesh->boundsMax.y * scale.y + 0.45f;
    cells.push_back(std::move(c));
    return &cells.back();
  };
  for (int level : {1, 10, 20, 30, 40, 50})
    add("t" + std::to_string(level) + "Bullet", ModelFactory::BulletMesh(level), Vector3(3.0f), 200.0f, {0, 0.8f, 0});
  add("MoneyMove", ModelFactory::MoneyDropMesh(), Vector3(2.0f), 0.0f, {0, 0.8f, 0});
  add("TowerBox2", ModelFactory::TowerBoxMesh(2));
  add("TowerBox4", ModelFactory::TowerBoxMesh(4));
  add("Slot", ModelFactory::SlotMesh(), Vector3(1.0f), 0.0f);
  add("Dizuo", ModelFactory::BaseMesh(), Vector3(1.0f), 0.0f);
  Cell* bin = add("DelTower", ModelFactory::BinMesh(), Vector3(1.0f), 20.0f);
  bin->extra = [](World& w, Transform* parent) {
    for (bool left : {true, false})
      AddModel(w, parent, left ? "RLeft" : "RRight", ModelFactory::BinRotorMesh(), ModelFactory::BinRotorPosition(left),
               Quat::Euler(0.0f, 0.0f, left ? 10.0f : -10.0f), Vector3(1.0f), Color(1.0f));
  };
  bin->labelHeight = 1.5f;
  Cell* buy = add("BtnBuyTower", ModelFactory::BuyButtonMesh(), Vector3(1.0f), 0.0f);
  buy->extra = [](World& w, Transform* parent) {
    AddModel(w, parent, "T (1)", ModelFactory::TowerMesh(1), ModelFactory::BuyButtonTowerPosition(),
             Quat::Euler(0.0f, 200.0f, 0.0f), Vector3(0.8f), Color(1.0f));
  };
  // Follows the child tower, whose label height shrinks with it: this 0.8 must match the scale
  // given to "T (1)" above.
  buy->labelHeight = ModelFactory::BuyButtonTowerPosition().y + ModelFactory::TowerLabelHeight(1) * 0.8f;
  add("MoneyCheck", ModelFactory::CollectorMesh(), Vector3(1.0f), 0.0f);
  // The yaw of 90 turns the model's z axis onto x, so the bar lies across the cell, starting from
  // x = -1.4.
  Cell* bar = add("Bar", ModelFactory::BarFrameMesh(), Vector3(0.7f), 90.0f, {-1.4f, 0, 0});
  bar->extra = [](World& w, Transform* parent) {
    AddModel(w, parent, "Fill", ModelFactory::BarFillMesh(), Vector3(0.0f), Quat::Identity(), {1.0f, 1.0f, 0.6f},
             Color(0.3f, 0.9f, 1.0f, 1.0f));
    AddModel(w, parent, "Button", ModelFactory::BarButtonMesh(), {0.0f, 0.0f, ModelFactory::kBarLength + 0.8f},
             Quat::Identity(), Vector3(1.0f), Color(1.0f, 0.8f, 0.2f, 1.0f));
  };
  Cell* gate = add("Gate", ModelFactory::GateCoreMesh(), Vector3(1.0f), 0.0f, {0, 0.8f, 0});
  gate->extra = [](World& w, Transform* parent) {
    // The two leaves half open, as in the middle of the show.
    AddModel(w, parent, "Gate1", ModelFactory::GateMesh(), Vector3(0.0f), Quat::Euler(0.0f, 0.0f, 20.0f), Vector3(0.6f),
             Color(1.0f));
    AddModel(w, parent, "Gate2", ModelFactory::GateMesh(), Vector3(0.0f), Quat::Euler(0.0f, 180.0f, 20.0f),
             Vector3(0.6f), Color(1.0f));
  };
  gate->labelHeight = 1.8f;
  add("ArrowMarker", ModelFactory::ArrowMarkerMesh(), Vector3(1.0f), 0.0f);
  // back() is the cell just added, so its colour has to be set before the next add.
  cells.back().color = Color(1.0f, 0.9f, 0.3f, 1.0f);
  add("Ring", ModelFactory::RingMesh(), Vector3(1.0f), 0.0f, {0, 0.3f, 0});
  cells.back().color = Color(0.4f, 0.9f, 1.0f, 1.0f);
  add("Spark", ModelFactory::SparkMesh(), Vector3(3.0f), 0.0f, {0, 0.6f, 0});
  cells.back().color = Color(1.0f, 0.8f, 0.3f, 1.0f);
  add("Beam", ModelFactory::BeamMesh(), {3.0f, 3.0f, 2.0f}, 90.0f, {-1.0f, 0.5f, 0});
  cells.back().color = Color(1.0f, 0.3f, 0.3f, 1.0f);
  add("Star", ModelFactory::StarMesh(), Vector3(2.0f), 0.0f, {0, 1.0f, 0});
  cells.back().color = Color(1.0f, 0.85f, 0.2f, 1.0f);
  add("Cube", ModelFactory::CubeMesh(), Vector3(1.0f), 30.0f, {0, 0.5f, 0});
  add("Sphere", ModelFactory::SphereMesh(), Vector3(1.2f), 0.0f, {0, 0.6f, 0});
  BuildSheet(world, "effects", cells, 4, 3.4f, 3.0f, 25.0f, 0.3f);
}

}  // namespace

// Names must match exactly, case included; with an unknown one the world gets no camera either.
void BuildGallery(World& world, const std::string& which) {
  if (which == "towers") {
    TowerSheet(world);
  } else if (which == "enemies") {
    EnemySheet(world);
  } else if (which == "effects") {
    EffectSheet(world);
  } else {
    Debug::LogWarning("gallery: no model sheet named \"" + which + "\" (towers, enemies, effects)");
  }
}

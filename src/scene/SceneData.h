#pragma once
// Scene data: the values the game leaves to the scene, read from assets/play.json and the files it
// includes. Every read names what it wants; a missing key, a wrong type or a value out of its range
// throws SceneDataError naming the file, the JSON path and the problem, and the program exits 2.

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"

class SceneDataError : public std::runtime_error {
 public:
  SceneDataError(const std::string& file, const std::string& path, const std::string& problem);
  std::string file, path, problem;
};

/// A view of one JSON value, remembering where it came from for error messages.
class SceneNode {
 public:
  SceneNode(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* value, std::string file,
            std::string path);

  bool Has(const std::string& key) const;
  SceneNode operator[](const std::string& key) const;  // required member
  SceneNode operator[](size_t index) const;            // required element
  size_t size() const;                                 // array length (an error if not an array)
  std::vector<std::string> Keys() const;               // object member names

  float Float() const;
  float Float(const std::string& key) const { return (*this)[key].Float(); }
  float Float(const std::string& key, float min, float max) const;
  int Int() const;
  int Int(const std::string& key) const { return (*this)[key].Int(); }
  int Int(const std::string& key, int min, int max) const;
  int64_t Long(const std::string& key) const;
  bool Bool(const std::string& key) const;
  std::string Str() const;
  std::string Str(const std::string& key) const { return (*this)[key].Str(); }
  /// [x, y, z] and [x, y]: every element within +-kCanvasExtent, beyond anything the scene places,
  /// sizes or turns (the narrower readers below hold positions and sizes to their own ranges).
  Vector3 Vec3() const;
  Vector3 Vec3(const std::string& key) const { return (*this)[key].Vec3(); }
  Vector2 Vec2(const std::string& key) const;
  /// A point of the play field and its surroundings: every coordinate within +-kFieldExtent.
  Vector3 Position() const;
  Vector3 Position(const std::string& key) const { return (*this)[key].Position(); }
  /// An extent of a box: every side above 0 and at most 2 x kFieldExtent.
  Vector3 Size(const std::string& key) const;
  /// A size on the UI canvas: both sides above 0 and at most kCanvasExtent.
  Vector2 UISize(const std::string& key) const;
  /// A point on the UI canvas (relative to its parent): both coordinates within +-kCanvasExtent.
  Vector2 UIPos(const std::string& key) const;
  static constexpr float kFieldExtent = 200.0f;
  static constexpr float kCanvasExtent = 4096.0f;
  /// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] with channels 0..1.
  Color Col() const;
  Color Col(const std::string& key) const { return (*this)[key].Col(); }
  /// A list of numbers, each within +-kCanvasExtent like the elements of Vec2 and Vec3.
  std::vector<float> Floats(const std::string& key) const;

  const nlohmann::json& json() const { return *value_; }
  const std::string& file() const { return file_; }
  const std::string& path() const { return path_; }
  [[noreturn]] void Fail(const std::string& problem) const;

 private:
  float Coordinate() const;
  std::shared_ptr<const nlohmann::json> root_;
  const nlohmann::json* value_;
  std::string file_;
  std::string path_;
};

/// assets/play.json and its includes. The root file's "include" lists further files (relative to it)
/// whose top-level members become members of the root; a member defined twice is an error. A file
/// must be a regular file of at most 1 MiB; nesting deeper than 64 levels, a list of more than 10,000
/// entries and any JSON error (bad syntax, a number beyond double range, bad UTF-8) are errors at the
/// JSON path the parser had reached.
class SceneData {
 public:
  static SceneData Load(const std::string& assetsDir);
  /// From JSON text, for tests (`file` names it in errors).
  static SceneData FromText(const std::string& text, const std::string& file = "play.json");

  /// A top-level section (e.g. "board", "combat", "camera").
  SceneNode operator[](const std::string& section) const;
  bool Has(const std::string& section) const;
  const std::string& assetsDir() const { return assetsDir_; }

 private:
  struct Section {
    std::string file;
    std::shared_ptr<const nlohmann::json> doc;
  };
  std::vector<std::pair<std::string, Section>> sections_;
  std::string assetsDir_;
};

/// Finds the assets folder: $MERGELANES_ASSETS, beside the executable, under the install prefix
/// (../share/mergelanes), or the source tree the program was built from. Empty when none has play.json.
std::string FindAssetsDir(const std::string& executablePath);

#pragma once
// Draws one world into an offscreen game-screen framebuffer: sky, shadow map of the sun, lit meshes
// (instanced, one draw per mesh and pass), lines and trails, particles, 3D text, then the UI pass.
// The display blits the result into its window and reads it back for screenshots.

#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/GLFrame.h"
#include "platform/gl/GLProgram.h"
#include "engine/mesh.h"
#include "engine/render.h"

class GLLinePass;
class GLParticlePass;
class GLTextPass;

class GLRenderer {
 public:
  struct Stats {
    int drawCalls = 0;
    int meshInstances = 0;
    int shadowCasters = 0;
    int culledInstances = 0;  // outside the camera's view: not drawn by the opaque or blended pass
    int culledCasters = 0;    // whose shadow cannot reach the sun's map: not drawn by the shadow pass
    bool shadows = false;
  };

  GLRenderer();
  ~GLRenderer();
  GLRenderer(const GLRenderer&) = delete;
  GLRenderer& operator=(const GLRenderer&) = delete;

  /// Needs a current GL context. False with the reason in `error`.
  bool Init(std::string& error);
  /// Renders `world` into the game-screen framebuffer of `width` x `height` pixels. The last frame
  /// may still be waiting in that framebuffer to be shown: `beforeScene`, when set, is called once the
  /// frame's shadow map is issued and before anything is drawn into the framebuffer, so that the
  /// caller can show the waiting frame while this one's shadow pass is rasterised.
  void RenderFrame(World& world, int width, int height);
  std::function<void()> beforeScene;
  /// Draw the next frames straight into the window's back buffer (framebuffer 0, which then has a
  /// depth and stencil buffer and is exactly the frame's size) instead of the offscreen frame: a
  /// software rasteriser saves copying every pixel into the window. A multisampled frame still goes
  /// offscreen (see lastFrameInWindow).
  bool intoWindow = false;
  /// The offscreen framebuffer (colour attachment 0), holding the last frame unless it went into the
  /// window.
  GLuint framebuffer() const { return fbo_; }
  /// The texture of that framebuffer's colour (RGBA8, one level, nearest filtering).
  GLuint frameTexture() const { return colorTex_; }
  /// Whether the last frame went into the window's back buffer.
  bool lastFrameInWindow() const { return lastInWindow_; }
  int frameWidth() const { return fbW_; }
  int frameHeight() const { return fbH_; }
  /// Last frame as tightly packed RGBA rows, top row first. A frame drawn into the window is read
  /// from its back buffer, so only until the window is swapped.
  bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) const;
  const Stats& stats() const { return stats_; }

  /// Samples per pixel asked for the scene (set before the first frame); 0 or 1 draws without
  /// multisampling. The driver's maximum caps it.
  int msaaSamples = 4;
  /// Samples per pixel in use (0: none).
  int activeSamples() const { return activeSamples_; }

  /// Side of the square shadow map in texels.
  int shadowMapSize = 1024;
  /// Shadows are cast only within this distance of the camera.
  float shadowDistance = 140.0f;

 private:
  struct Instance {
    float rows[12];  // top three rows of the model matrix
    float color[4];
    float emission[4];  // rgb added unlit; w: receives shadows
    float clip[4];      // screen rectangle (left, bottom, width, height) in fractions
    float clipSharpness[4];
  };
  struct Entry {
    const MeshRenderer* r = nullptr;
    Matrix4x4 model{1.0f};
    Vector3 min{0.0f}, max{0.0f};  // world bounds
    bool visible = true;           // may be in the camera's view
    bool casts = false;            // its shadow may land in the sun's map
  };
  struct MeshGL {
    MeshPtr mesh;  // keeps the address from being reused while cached
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t lastUsedFrame = 0;
    // This frame's renderers: shadow casters (seen or not), other opaque ones seen, blended ones seen.
    // Opaque ones painted with markings (Material's "_StripeColor"), seen.
    std::vector<Entry> casters, others, blended, striped;
    // Ranges in the instance buffer: casters from `first`, opaque ones from `opaqueFirst`.
    int first = 0, casterCount = 0, opaqueFirst = 0, opaqueCount = 0, blendedFirst = 0, stripedFirst = 0;
  };

  void EnsureFramebuffer(int width, int height);
  MeshGL& Cache(const MeshPtr& mesh);
  void Upload(MeshGL& m);
  /// Sorts this frame's mesh renderers by mesh and pass, culls those the camera cannot see and
  /// bounds the casters and receivers.
  void Gather(World& world, const Matrix4x4& viewProj);
  /// Writes and uploads the instances in pass order; with `shadows`, FitShadow has marked the casters.
  void Layout(bool shadows);
  /// Sets the sun's view-projection over what the camera sees and marks the casters whose shadow can
  /// land in it; returns the world size of a texel.
  float FitShadow(const Light& sun, const GLFrame& f, Matrix4x4& lightViewProj);
  void DrawInstances(const MeshGL& m, int first, int count);
  void DrawSky(const GLFrame& f, const Camera* cam);
  /// The camera's view and projection (a default one without a camera) for a frame of that size.
  GLFrame FrameView(World& world, int width, int height, const Camera* cam) const;
  /// A UI that covers the whole screen is drawn alone, into `frameFbo`; false when there is none.
  bool DrawCoveringUI(World& world, GLuint frameFbo, int width, int height);
  /// Depths of the casters' sun-facing sides, seen from the sun.
  void DrawShadowMap(const Matrix4x4& lightViewProj);
  /// With ML_RENDER_PROFILE=1: finishes the GL work up to now and books it to `stage` (-1 starts the
  /// frame); every 300 frames the averages go to the log. ML_RENDER_PROFILE=2 books only the time
  /// spent issuing each stage on this thread (a software rasteriser transforms and bins there).
  /// Off, it costs one test.
  void Mark(int stage);

  /// What both mesh program variants are told each frame.
  struct MeshFrame {
    Matrix4x4 viewProj{1.0f}, lightViewProj{1.0f};
    Vector3 lightDir{0.0f, -1.0f, 0.0f}, lightColor{0.0f};
    bool shadows = false, soft = false;
    float shadowStrength = 0.0f, normalOffset = 0.0f;
    int width = 1, height = 1;
  };
  /// Binds mesh program 0 (opaque), 1 (clipped, for the blended pass) or 2 (striped) and sets its
  /// uniforms.
  void UseMeshProgram(int variant, const MeshFrame& m);
  /// Builds mesh program `variant` (numbered as for UseMeshProgram) with the soft shadow filter or the
  /// single look-up, and looks up its uniforms.
  bool BuildMeshProgram(int variant, bool soft, std::string& error);
  /// Whether the soft variants exist, building them on the first call; when that fails, it is logged
  /// once and soft shadows are drawn with the single look-up.
  bool SoftProgramsReady();
  /// The sun's light and shadow settings for the mesh programs (a default light without a sun).
  MeshFrame SunFrame(const GLFrame& f, const Light* sun, const Matrix4x4& lightViewProj, bool shadows,
                     float normalOffset) const;
  /// Opaque meshes, then the painted grounds, into the bound framebuffer.
  void DrawOpaqueMeshes(const MeshFrame& mf);
  /// Blended meshes, in the clipped program.
  void DrawBlendedMeshes(const MeshFrame& mf);

  // Mesh programs by shadow filter (0: one look-up, 1: soft) and variant.
  GLProgram meshPrograms_[2][3];
  GLProgram depthProgram_, skyProgram_;
  struct MeshUniforms {
    GLint viewProj, shadowMatrix, lightDir, lightColor, skyAmbient, groundAmbient, shadowMap, shadowOn, shadowStrength,
        shadowTexel, screen, normalOffset, stripeFrame;
  };
  MeshUniforms mu_[2][3]{};
  int softState_ = 0;       // soft variants: 0 not built yet, 1 built, -1 failed to build
  GLint stripeFrame_ = -1;  // of the mesh program in use
  GLint depthViewProj_ = -1;
  struct {
    GLint invViewProj, top, horizon, ground, cells;
  } su_{};

  GLuint fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
  // The multisampled twin of the frame that the scene is drawn into (none without multisampling).
  GLuint msFbo_ = 0, msColorRb_ = 0, msDepthRb_ = 0;
  int activeSamples_ = 0;
  bool msaaWarned_ = false;
  void EnsureMultisample(int w, int h);
  void ReleaseMultisample();
  int fbW_ = 0, fbH_ = 0;
  bool lastInWindow_ = false;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowTexSize_ = 0;
  GLuint instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  GLuint emptyVao_ = 0;

  std::unordered_map<const Mesh*, MeshGL> meshes_;
  std::vector<MeshGL*> used_;
  std::vector<Instance> instances_;
  Vector3 receiversMin_{0.0f}, receiversMax_{0.0f};
  bool anyCaster_ = false, anyReceiver_ = false;
  uint64_t frame_ = 0;
  bool drewUI_ = false;
  Stats stats_;

  static constexpr int kProfileStages = 8;
  bool profile_ = false, profileFinish_ = false;
  double profileMs_[kProfileStages] = {};
  int profileFrames_ = 0;
  std::chrono::steady_clock::time_point profileMark_{};

  std::unique_ptr<GLLinePass> lines_;
  std::unique_ptr<GLParticlePass> particles_;
  std::unique_ptr<GLTextPass> text_;
};

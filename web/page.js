// The page around the game's module: checks that the browser can run it, holds the one-tab lock,
// mounts the save folder from the browser's storage, shows the download's progress, passes the
// page's address (?seed=S&script=URL, and ?bot=1, ?load=mid|peak, ?msaa=N or ?ratio=R for
// measurements) to the game, and turns the page's events (hidden, back button, online/offline) into
// the game's. window.mergelanes is what the module and a test driver see.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const page = {
    state: "starting",  // starting, loading, play, ended, failed, refused (another tab), unsupported
    exitCode: 0,
    lines: [],          // a script's output lines (its dumps)
    errors: [],         // what the module printed as errors
    firstPlayFrameMs: undefined,
    // Canvas pixels per CSS pixel at most (see library.js); set from the browser's rasteriser below.
    pixelRatioCap: 2,
    rasteriser: "",            // the WebGL 2 driver's own name, where the browser tells it
    softwareRasteriser: false,  // the browser draws on the CPU (no graphics chip, or one it refuses)
    storage: "pending",  // kept, refused
    syncs: 0,            // completed writes of the save folder to the browser's storage
    syncing: false,
    syncAgain: false,
  };
  window.mergelanes = page;

  function showMessage(text) {
    $("loading").classList.add("hidden");
    $("message-text").textContent = text;
    $("message").classList.remove("hidden");
  }

  function notice(text) {
    const n = $("notice");
    n.textContent = text;
    n.classList.remove("hidden");
  }

  page.setState = (state, code) => {
    page.state = state;
    page.exitCode = code || 0;
    if (state === "play" || state === "ended") $("loading").classList.add("hidden");
    if (state === "failed") showMessage("The game could not start (code " + page.exitCode + "). Reload the page to try again.");
  };

  page.showEndCard = () => {
    $("endcard").classList.remove("hidden");
    $("canvas").classList.add("hidden");
  };
  $("again").addEventListener("click", () => location.replace(location.pathname));

  // --- what the browser must have ---------------------------------------------------------------
  function unsupported() {
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function")
      return "This browser cannot run WebAssembly, which the game is made of. Open it in a current browser.";
    const probe = document.createElement("canvas");
    let gl = null;
    try {
      gl = probe.getContext("webgl2");
    } catch (e) {
      gl = null;
    }
    if (!gl)
      return "This browser gives no WebGL 2, which the game draws with. Switch on hardware acceleration or open it in a current browser.";
    const info = gl.getExtension("WEBGL_debug_renderer_info");
    page.rasteriser = String((info && gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) || gl.getParameter(gl.RENDERER) || "");
    page.softwareRasteriser = /swiftshader|llvmpipe|softpipe|software|basic render/i.test(page.rasteriser);
    const lose = gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
    return null;
  }

  // --- the save folder ----------------------------------------------------------------------------
  // Written after every save-all (the game asks) and when the page goes away. One write at a time; a
  // request made during one runs right after it.
  page.syncSaves = () => {
    if (page.storage !== "kept") return;
    if (page.syncing) {
      page.syncAgain = true;
      return;
    }
    page.syncing = true;
    FS.syncfs(false, (err) => {
      page.syncing = false;
      if (err) {
        console.error("saves could not be written to the browser's storage:", err);
        notice("This browser refused to store your progress: it lasts only while this page is open.");
      } else {
        page.syncs += 1;
      }
      if (page.syncAgain) {
        page.syncAgain = false;
        page.syncSaves();
      }
    });
  };

  function mountSaves() {
    FS.mkdir("/save");
    let idb = null;
    try {
      idb = typeof indexedDB !== "undefined" ? indexedDB : null;
    } catch (e) {
      idb = null;  // some private modes throw on the mere look
    }
    const refuse = (why) => {
      console.warn("the browser keeps no storage for this page (" + why + "): progress lasts only while it is open");
      page.storage = "refused";
      Module.mlStorageRefused = true;
      // The game opens its store read-only in a folder it cannot write, and tells the player so.
      FS.chmod("/save", 0o555);
    };
    if (!idb) {
      refuse("no IndexedDB");
      return;
    }
    FS.mount(IDBFS, {}, "/save");
    addRunDependency("saves");
    FS.syncfs(true, (err) => {
      if (err) {
        try {
          FS.unmount("/save");
        } catch (e) { /* the mount failed halfway: nothing to undo */ }
        refuse(String(err));
      } else {
        page.storage = "kept";
      }
      removeRunDependency("saves");
    });
  }

  // --- download progress --------------------------------------------------------------------------
  const progress = { wasm: 0, data: 0, wasmWeight: 0.6 };
  function showProgress() {
    const f = progress.wasmWeight * progress.wasm + (1 - progress.wasmWeight) * progress.data;
    $("progress").style.width = Math.round(100 * Math.min(1, f)) + "%";
  }

  // The module, fetched with its progress counted (instantiateStreaming reports none).
  async function fetchModule(imports) {
    const response = await fetch("game.wasm");
    if (!response.ok) throw new Error("game.wasm: HTTP " + response.status);
    const total = Number(response.headers.get("x-decoded-length") || response.headers.get("content-length")) || 0;
    const reader = response.body.getReader();
    const chunks = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      got += value.length;
      if (total) progress.wasm = Math.min(0.99, got / total);
      showProgress();
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    progress.wasm = 1;
    showProgress();
    return WebAssembly.instantiate(bytes, imports);
  }

  // --- the game's events --------------------------------------------------------------------------
  function wireEvents() {
    const hidden = (h) => {
      if (page.state === "loading" || page.state === "play") Module._ml_web_set_hidden(h ? 1 : 0);
    };
    document.addEventListener("visibilitychange", () => hidden(document.visibilityState === "hidden"));
    window.addEventListener("pagehide", () => {
      hidden(true);
      page.syncSaves();
    });
    window.addEventListener("pageshow", (e) => {
      if (e.persisted) hidden(document.visibilityState === "hidden");
    });
    // The back button: a history entry of the game's own; going back from it is the back key, and
    // the entry is put back so that the next press is caught too.
    history.pushState({ mergelanes: true }, "");
    window.addEventListener("popstate", () => {
      if (page.state !== "play" && page.state !== "loading") return;
      Module._ml_web_back();
      history.pushState({ mergelanes: true }, "");
    });
    $("canvas").focus();
  }

  page.dump = () => (page.state === "play" || page.state === "ended" ? JSON.parse(Module.UTF8ToString(Module._ml_web_dump())) : null);
  // A script target's place in CSS pixels of the page (origin top left), or null: the game screen is
  // the canvas less the letterbox bars, at the canvas's pixels per CSS pixel.
  page.target = (name) => {
    const text = Module.ccall("ml_web_target", "string", ["string"], [name]);
    if (!text) return null;
    const [gx, gy] = text.split(" ").map(Number);
    const canvas = $("canvas");
    const rect = canvas.getBoundingClientRect();
    const dw = canvas.width, dh = canvas.height;
    let w = dw, h = dh;
    if (dw / dh > 9 / 16) w = Math.round(dh * 9 / 16);
    const x0 = Math.floor((dw - w) / 2);
    const scale = rect.width / dw;
    return { x: rect.left + (x0 + gx) * scale, y: rect.top + (h - gy) * scale };
  };
  page.memoryBytes = () => Module._ml_web_heap_bytes();
  page.fps = () => Module._ml_web_fps();

  // --- start --------------------------------------------------------------------------------------
  async function scriptText() {
    const url = params.get("script");
    if (!url) return null;
    // A script only comes from this page's own site: a link cannot make the page fetch from elsewhere.
    const target = new URL(url, location.href);
    if (target.origin !== location.origin) throw new Error("the script must come from this site: " + url);
    const r = await fetch(target);
    if (!r.ok) throw new Error("cannot fetch the script " + url + ": HTTP " + r.status);
    return r.text();
  }

  async function start() {
    const why = unsupported();
    if (why) {
      page.state = "unsupported";
      showMessage(why);
      return;
    }
    if ("serviceWorker" in navigator && location.protocol !== "file:") {
      navigator.serviceWorker.register("sw.js").catch((e) => console.warn("no offline copy:", e));
    }
    let script = null;
    try {
      script = await scriptText();
    } catch (e) {
      page.setState("failed", 2);
      showMessage(String(e.message || e));
      return;
    }
    // A rasteriser on the CPU pays for every pixel it fills: the canvas then has one pixel per CSS
    // pixel (the browser scales it to the screen), about a quarter of the work at a phone's ratio of 2.
    page.pixelRatioCap = page.softwareRasteriser ? 1 : 2;
    if (params.has("ratio")) {
      const r = Number(params.get("ratio"));
      if (r >= 0.5 && r <= 4) page.pixelRatioCap = r;
      else console.warn("ignored ratio=" + params.get("ratio") + ": the pixel ratio cap lies between 0.5 and 4");
    }
    const args = [];
    if (params.has("seed")) args.push("--seed", params.get("seed"));
    if (params.has("msaa")) args.push("--msaa", params.get("msaa"));
    if (page.softwareRasteriser) args.push("--software-rasteriser");
    if (params.has("load")) args.push("--load", params.get("load"));
    if (params.get("bot") === "1") args.push("--bot");
    if (script !== null) args.push("--script", "/run/script.txt");
    page.state = "loading";
    window.Module = {
      canvas: $("canvas"),
      arguments: args,
      preRun: [() => {
        mountSaves();
        if (script !== null) {
          FS.mkdir("/run");
          FS.writeFile("/run/script.txt", script);
        }
      }],
      instantiateWasm: (imports, done) => {
        fetchModule(imports).then((r) => done(r.instance, r.module)).catch((e) => {
          page.setState("failed", 1);
          showMessage("The game could not be downloaded (" + e.message + "). Check the connection and reload.");
        });
        return {};
      },
      setStatus: (text) => {
        const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
        if (m) {
          progress.data = Number(m[1]) / Number(m[2]);
          showProgress();
        }
        if (text) $("status").textContent = text.replace(/\s*\(.*\)$/, "…");
      },
      onRuntimeInitialized: () => {
        progress.wasm = progress.data = 1;
        showProgress();
        $("status").textContent = "Starting…";
        wireEvents();
      },
      print: (text) => console.log(text),
      printErr: (text) => {
        page.errors.push(text);
        console.warn(text);
      },
      onAbort: (what) => {
        page.setState("failed", 1);
        showMessage("The game stopped on an error (" + what + "). Reload the page to start again.");
      },
    };
    const tag = document.createElement("script");
    tag.src = "game.js";
    tag.onerror = () => showMessage("The game could not be downloaded. Check the connection and reload.");
    document.body.appendChild(tag);
  }

  // One game per browser: the save folder is the browser's, so a second tab would overwrite the
  // first one's progress. The lock is held as long as the page lives.
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request("mergelanes-save-folder", { ifAvailable: true }, (lock) => {
      if (!lock) {
        page.state = "refused";
        showMessage("The game is already open in another tab or window of this browser: play on there, or close it and reload this page.");
        return undefined;
      }
      start();
      return new Promise(() => {});  // never settles: the lock goes with the page
    });
  } else {
    start();
  }

  // The network: the game sees navigator.onLine, kept by these events.
  window.addEventListener("online", () => console.log("network: online"));
  window.addEventListener("offline", () => console.log("network: offline"));
})();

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
    times: {},          // milliseconds since navigation at each step of the start (mark)
    // Canvas pixels per CSS pixel at most (see library.js); set from the browser's rasteriser below.
    pixelRatioCap: 2,
    rasteriser: "",            // the WebGL 2 driver's own name, where the browser tells it
    softwareRasteriser: false,  // the browser draws on the CPU (no graphics chip, or one it refuses)
    storage: "pending",  // kept, refused
    syncs: 0,            // committed writes of the save folder to the browser's storage
    paintedKept: false,  // the atlases painted by this visit are in the cache for the next
    writesFailing: false,  // the last write was refused (quota, storage error): the game says so
    writeFailures: 0,
  };
  window.mergelanes = page;
  const mark = (step) => {
    if (page.times[step] === undefined) page.times[step] = performance.now();
  };
  page.mark = mark;

  function showMessage(text) {
    $("loading").classList.add("hidden");
    $("message-text").textContent = text;
    $("message").classList.remove("hidden");
  }

  const afterStart = [];  // what waits until the game plays

  page.setState = (state, code) => {
    page.state = state;
    page.exitCode = code || 0;
    if (state === "play" || state === "ended") hideLoading();
    if (state === "play") {
      keepOfflineCopy();
      setTimeout(() => afterStart.splice(0).forEach((f) => f()), 100);
    }
    if (state === "failed") showMessage("The game could not start (code " + page.exitCode + "). Reload the page to try again.");
  };

  // The service worker copies the whole build into its cache when it installs: registered once the
  // game plays, so that on a first visit it does not download the module a second time beside the
  // page's own download.
  function keepOfflineCopy() {
    if (!("serviceWorker" in navigator) || location.protocol === "file:" || keepOfflineCopy.done) return;
    keepOfflineCopy.done = true;
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("no offline copy:", e));
  }

  // The game's first frame is drawn under the loading card, which then fades out over it.
  function hideLoading() {
    const card = $("loading");
    if (card.classList.contains("hidden") || card.classList.contains("fading")) return;
    card.classList.add("fading");
    setTimeout(() => card.classList.add("hidden"), 300);
  }

  page.showEndCard = () => {
    $("endcard").classList.remove("hidden");
    $("canvas").classList.add("hidden");
  };
  $("again").addEventListener("click", () => location.replace(location.pathname));

  // --- what the browser must have ---------------------------------------------------------------
  function noWebAssembly() {
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function")
      return "This browser cannot run WebAssembly, which the game is made of. Open it in a current browser.";
    return null;
  }

  // A context of its own is the one sure test. It takes a while to make, so it is made while the
  // module compiles, which happens off the page's thread.
  function noWebGL2() {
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
  // The folder lives in the module's memory and is copied to IndexedDB (the file system layer's own
  // database and record format, so that its mount reads it back) after every save-all and when the
  // page is hidden. Each write is one transaction, opened and filled synchronously by the call that
  // asks for it: a write asked for in a pagehide handler is in the browser's hands before the page
  // goes. IndexedDB commits read-write transactions of one store in the order they were opened, so
  // a later write never lands under an earlier one.
  const SAVE_STORE = "FILE_DATA";
  let committed = {};  // path -> modification time (ms) of what IndexedDB holds

  // What the save folder holds now: path -> the record the file system layer keeps for it.
  function saveFolderRecords() {
    const records = {};
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const path = dir + "/" + name;
        const stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          records[path] = { timestamp: stat.mtime, mode: stat.mode };
          walk(path);
        } else if (FS.isFile(stat.mode)) {
          const node = FS.lookupPath(path).node;
          records[path] = { timestamp: stat.mtime, mode: stat.mode, contents: MEMFS.getFileDataAsTypedArray(node) };
        }
      }
    };
    walk("/save");
    return records;
  }

  function writeFailed(why) {
    page.writeFailures += 1;
    if (!page.writesFailing) console.error("saves could not be written to the browser's storage:", why);
    page.writesFailing = true;  // the game shows its notice until a write goes through
  }

  // Writes what changed in the save folder since the last committed write. The records are copied
  // into the transaction here (IndexedDB clones them on put), so what the game wrote is kept until
  // the write commits; a write that fails leaves `committed` as it was, and the next one carries its
  // changes too.
  page.syncSaves = () => {
    if (page.storage !== "kept") return;
    const db = IDBFS.dbs["/save"];
    let records;
    try {
      records = saveFolderRecords();
    } catch (e) {
      writeFailed(e);
      return;
    }
    const changed = Object.keys(records).filter((p) => committed[p] !== records[p].timestamp.getTime());
    const removed = Object.keys(committed).filter((p) => !(p in records));
    if (!changed.length && !removed.length) return;
    let tx;
    try {
      tx = db.transaction([SAVE_STORE], "readwrite");
      const store = tx.objectStore(SAVE_STORE);
      for (const p of changed) store.put(records[p], p);
      for (const p of removed) store.delete(p);
      if (tx.commit) tx.commit();  // sent now, not when this task ends
    } catch (e) {
      if (tx) try { tx.abort(); } catch (ignored) { /* already finished */ }
      writeFailed(e);
      return;
    }
    const written = {};
    for (const p of Object.keys(records)) written[p] = records[p].timestamp.getTime();
    tx.oncomplete = () => {
      committed = written;
      page.syncs += 1;
      page.writesFailing = false;
    };
    tx.onerror = (e) => e.preventDefault();  // reported once, by onabort
    tx.onabort = () => writeFailed(tx.error || "the write was aborted");
  };

  // Mounted and read while the module downloads and compiles; the game starts once it is read.
  function mountSaves() {
    mark("saves mount");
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
      if (err || !IDBFS.dbs["/save"]) {
        try {
          FS.unmount("/save");
        } catch (e) { /* the mount failed halfway: nothing to undo */ }
        refuse(String(err || "IndexedDB did not open"));
      } else {
        page.storage = "kept";
        committed = {};
        const records = saveFolderRecords();
        for (const p of Object.keys(records)) committed[p] = records[p].timestamp.getTime();
      }
      mark("saves read");
      removeRunDependency("saves");
    });
  }

  // --- the painted atlases -----------------------------------------------------------------------
  // The game's atlases depend only on the build: painted on a first visit, they are kept in a cache
  // named after the build's version (the service worker drops it with the version) and handed back
  // to the game through its file system on the next visit.
  const BUILD = "@VERSION@";
  const PAINTED_CACHE = "mergelanes-" + BUILD + "-painted";
  const PAINTED_FILE = "/painted/atlases.bin";
  const paintedCache = () => typeof caches === "object" && caches !== null && !BUILD.startsWith("@");

  // Read while the module compiles; the game starts once it is read (or found missing).
  function readPaintedAtlases() {
    FS.mkdir("/painted");
    if (!paintedCache()) return;
    addRunDependency("painted");
    caches.open(PAINTED_CACHE)
      .then((cache) => cache.match("atlases"))
      .then((r) => (r ? r.arrayBuffer() : null))
      .then((bytes) => bytes && FS.writeFile(PAINTED_FILE, new Uint8Array(bytes), { canOwn: true }))
      .catch((e) => console.warn("the painted atlases could not be read:", e))
      .finally(() => {
        mark("atlases read");
        removeRunDependency("painted");
      });
  }

  page.keepPaintedAtlases = () => {
    let bytes = null;
    try {
      bytes = FS.readFile(PAINTED_FILE);
      FS.unlink(PAINTED_FILE);
    } catch (e) {
      return;
    }
    if (!paintedCache()) return;
    // Stored once the game plays, off the start's path.
    afterStart.push(() => {
      caches.open(PAINTED_CACHE)
        .then((cache) => cache.put("atlases", new Response(bytes)))
        .then(() => { page.paintedKept = true; })
        .catch((e) => console.warn("the painted atlases could not be kept:", e));
    });
  };

  // --- download progress --------------------------------------------------------------------------
  const progress = { wasm: 0, data: 0, wasmWeight: 0.6 };
  function showProgress() {
    const f = progress.wasmWeight * progress.wasm + (1 - progress.wasmWeight) * progress.data;
    $("progress").style.width = Math.round(100 * Math.min(1, f)) + "%";
  }

  // Counts a copy of the module's download for the bar, while the original is compiled.
  async function countDownload(response) {
    const total = Number(response.headers.get("x-decoded-length") || response.headers.get("content-length")) || 0;
    const reader = response.body.getReader();
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      got += value.length;
      if (total) progress.wasm = Math.min(0.99, got / total);
      showProgress();
    }
  }

  // The module is compiled while it downloads, from the response itself: that is also what lets the
  // browser keep the compiled code beside its cached copy, so that a later visit skips compiling.
  async function instantiateModule(imports) {
    mark("module fetch");
    const response = await fetch("game.wasm");
    if (!response.ok) throw new Error("game.wasm: HTTP " + response.status);
    countDownload(response.clone()).catch(() => {});
    let result;
    if (WebAssembly.instantiateStreaming && /^application\/wasm/.test(response.headers.get("content-type") || "")) {
      result = await WebAssembly.instantiateStreaming(response, imports);
    } else {
      result = await WebAssembly.instantiate(await response.arrayBuffer(), imports);
    }
    progress.wasm = 1;
    showProgress();
    mark("module ready");
    return result;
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

  // From the probe's answer: what the canvas and the renderer can afford.
  function drawingOptions(args) {
    // A rasteriser on the CPU pays for every pixel it fills: the canvas then has one pixel per CSS
    // pixel (the browser scales it to the screen), about a quarter of the work at a phone's ratio of 2.
    page.pixelRatioCap = page.softwareRasteriser ? 1 : 2;
    if (params.has("ratio")) {
      const r = Number(params.get("ratio"));
      if (r >= 0.5 && r <= 4) page.pixelRatioCap = r;
      else console.warn("ignored ratio=" + params.get("ratio") + ": the pixel ratio cap lies between 0.5 and 4");
    }
    if (page.softwareRasteriser) args.push("--software-rasteriser");
  }

  function refused() {
    page.state = "refused";
    showMessage("The game is already open in another tab or window of this browser: play on there, or close it and reload this page.");
  }

  // `tab` settles true once this page holds the save folder, false when another one does. The module
  // downloads and compiles meanwhile; the game starts only once it is true.
  async function start(tab) {
    mark("page script");
    const why = noWebAssembly();
    if (why) {
      page.state = "unsupported";
      showMessage(why);
      return;
    }
    let script = null;
    try {
      script = await scriptText();
    } catch (e) {
      page.setState("failed", 2);
      showMessage(String(e.message || e));
      return;
    }
    const args = [];
    if (params.has("seed")) args.push("--seed", params.get("seed"));
    if (params.has("msaa")) args.push("--msaa", params.get("msaa"));
    if (params.has("load")) args.push("--load", params.get("load"));
    if (params.get("bot") === "1") args.push("--bot");
    if (script !== null) args.push("--script", "/run/script.txt");
    if (page.state === "refused") return;
    page.state = "loading";
    window.Module = {
      canvas: $("canvas"),
      arguments: args,
      preInit: [() => {
        mark("game script");
        mountSaves();
        readPaintedAtlases();
        addRunDependency("tab");
        tab.then((held) => held && removeRunDependency("tab"));
        const noGL = noWebGL2();
        mark("browser checked");
        if (noGL) {
          page.state = "unsupported";
          showMessage(noGL);
          addRunDependency("webgl2");  // never removed: the game does not start
        }
        drawingOptions(args);  // the module reads its arguments and the cap when main runs
      }],
      preRun: [() => {
        if (script !== null) {
          FS.mkdir("/run");
          FS.writeFile("/run/script.txt", script);
        }
      }],
      instantiateWasm: (imports, done) => {
        instantiateModule(imports).then((r) => done(r.instance, r.module)).catch((e) => {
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
        // "Downloading data... (n/total)" reads "Downloading data…"; the bar shows the count.
        if (text) $("status").textContent = text.replace(/\s*\(.*\)$/, "").replace(/\.*$/, "…");
      },
      onRuntimeInitialized: () => {
        mark("runtime ready");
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
  // first one's progress. With Web Locks the lock is held as long as the page lives; a page that is
  // just going (the one before a reload) may still hold it for a moment, so a busy lock is waited for
  // that long before this page gives up.
  const TAB_LOCK = "mergelanes-save-folder";
  const TAB_GRACE_MS = 1500;

  function holdTabWithLock() {
    return new Promise((resolve) => {
      const hold = (lock) => {
        if (!lock) return undefined;
        resolve(true);
        return new Promise(() => {});  // never settles: the lock goes with the page
      };
      navigator.locks.request(TAB_LOCK, { ifAvailable: true }, (lock) => {
        if (lock) return hold(lock);
        const wait = new AbortController();
        setTimeout(() => wait.abort(), TAB_GRACE_MS);
        navigator.locks.request(TAB_LOCK, { signal: wait.signal }, hold).catch(() => resolve(false));
        return undefined;
      });
    });
  }

  // Without Web Locks: the pages of the origin talk over a BroadcastChannel. A page asks for the
  // folder ("claim") and holds it when no answer ("held") comes within the window; a page that holds
  // it answers every claim, and of two pages claiming at once the earlier (then the smaller id) wins.
  const CLAIM_WINDOW_MS = 400;

  function holdTabWithChannel() {
    const channel = new BroadcastChannel(TAB_LOCK);
    const me = { id: Math.random().toString(36).slice(2), at: performance.timeOrigin + performance.now() };
    let stateOf = "claiming";  // claiming, held, refused
    const before = (a, b) => a.at < b.at || (a.at === b.at && a.id < b.id);
    return new Promise((resolve) => {
      const settle = (held) => {
        if (stateOf !== "claiming") return;
        stateOf = held ? "held" : "refused";
        if (!held) channel.close();
        resolve(held);
      };
      channel.onmessage = (e) => {
        const m = e.data || {};
        if (m.type === "held") settle(false);
        else if (m.type === "claim" && (stateOf === "held" || (stateOf === "claiming" && before(me, m))))
          channel.postMessage({ type: "held", id: me.id });
      };
      channel.postMessage({ type: "claim", id: me.id, at: me.at });
      setTimeout(() => settle(true), CLAIM_WINDOW_MS);
    });
  }

  function holdTab() {
    if (navigator.locks && navigator.locks.request) return holdTabWithLock();
    if (typeof BroadcastChannel === "function") return holdTabWithChannel();
    return Promise.resolve(true);
  }

  const tab = holdTab();
  tab.then((held) => {
    if (!held && page.state !== "unsupported" && page.state !== "failed") refused();
  });
  start(tab);

  // The network: the game sees navigator.onLine, kept by these events.
  window.addEventListener("online", () => console.log("network: online"));
  window.addEventListener("offline", () => console.log("network: offline"));
})();

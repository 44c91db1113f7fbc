// The page in a real browser: headless Chromium (SwiftShader's WebGL 2) as a phone of 540x960 CSS
// pixels at a pixel ratio of 2, played by touch.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { decodePng } from "./png.mjs";
import * as h from "./harness.mjs";

let server;
let browser;

before(async () => {
  server = await h.startServer();
  browser = await h.launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

/// A fresh browser profile's worth of state (storage, service worker, locks) for one test.
async function freshContext() {
  return browser.createBrowserContext();
}

/// Plays the tutorial by touch: the guide's button twice (the two free towers), the merge of the two,
/// the merged tower dropped on a firing base.
async function playTutorial(page) {
  await h.tap(page, "guide");
  await h.waitForDump(page, (d) => d.slots.filter((s) => s === 1).length === 1);
  await h.tap(page, "guide");
  await h.waitForDump(page, (d) => d.slots.filter((s) => s === 1).length === 2 && d.guide === 3);
  const first = (await h.dump(page)).slots.indexOf(1);
  const second = (await h.dump(page)).slots.indexOf(1, first + 1);
  await h.drag(page, "slot:" + first, "slot:" + second);
  const merged = await h.waitForDump(page, (d) => d.slots.includes(2));
  // The merged tower settles into its slot (in game time) before it can be picked up again.
  await h.waitForDump(page, (d) => d.time > merged.time + 1.5);
  await h.drag(page, "slot:" + merged.slots.indexOf(2), "base:2");
  return h.waitForDump(page, (d) => d.bases[2] === 2);
}

test("the page loads and starts to play without a console error", async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.goto(server.url);
  assert.equal(await h.waitForState(page, ["play", "failed"]), "play");
  await new Promise((r) => setTimeout(r, 1500));
  const d = await h.dump(page);
  assert.equal(d.guide, 1, "a fresh save starts on the tutorial");
  assert.deepEqual(page.consoleErrors, []);
  await context.close();
});

test("the tutorial is played by touch: two free towers, the merge, the drop on a base", async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.goto(server.url);
  await h.waitForState(page, ["play"]);
  const d = await playTutorial(page);
  assert.equal(d.bases[2], 2, "the merged tower stands on the base");
  assert.equal(d.slots.filter((s) => s !== 0 && s !== -1).length, 0, "no tower is left on the board");
  assert.deepEqual(page.consoleErrors, []);
  await context.close();
});

test("a script gives the same stateHash as the desktop build's headless script mode", { skip: !h.desktopExe() && "the desktop build is missing (build/ci/mergelanes)" }, async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.goto(server.url + "?seed=7&script=test/tutorial.txt&ratio=2");
  assert.equal(await h.waitForState(page, ["ended", "failed"], 300000), "ended");
  const lines = (await page.evaluate(() => window.mergelanes.lines)).filter((l) => l.startsWith("{")).map((l) => JSON.parse(l));
  const size = await page.evaluate(() => document.getElementById("canvas").width + "x" + document.getElementById("canvas").height);
  assert.equal(size, "1080x1920");
  const desktop = h.desktopDumps("tutorial.txt", size, 7);
  assert.equal(lines.length, 3);
  assert.equal(desktop.length, 3);
  for (let i = 0; i < lines.length; i++) {
    assert.deepEqual([lines[i].slots, lines[i].bases, lines[i].money], [desktop[i].slots, desktop[i].bases, desktop[i].money], "dump " + i);
    assert.equal(lines[i].stateHash, desktop[i].stateHash, "dump " + i);
  }
  await context.close();
});

test("a reload keeps money, board and coins", async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.goto(server.url);
  await h.waitForState(page, ["play"]);
  await playTutorial(page);
  await h.waitForDump(page, (d) => d.guide === null, 120000);
  // Hidden: the game pauses and saves, and the save folder goes to the browser's storage.
  const syncs = await page.evaluate(() => window.mergelanes.syncs);
  await page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await page.waitForFunction((n) => window.mergelanes.syncs > n && !window.mergelanes.syncing, {}, syncs);
  const saved = await h.dump(page);
  await page.reload();
  await h.waitForState(page, ["play"]);
  const back = await h.dump(page);
  assert.deepEqual({ money: back.money, coins: back.coins, slots: back.slots, bases: back.bases },
    { money: saved.money, coins: saved.coins, slots: saved.slots, bases: saved.bases });
  assert.equal(back.guide, null, "the tutorial is done and stays done");
  await context.close();
});

test("a second visit with the network off plays from the service worker", async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.goto(server.url);
  await h.waitForState(page, ["play"]);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null || caches.keys().then((k) => k.length > 0));
  await page.setOfflineMode(true);
  await page.reload();
  assert.equal(await h.waitForState(page, ["play", "failed"]), "play");
  const online = await page.evaluate(() => navigator.onLine);
  assert.equal(online, false);
  await page.setOfflineMode(false);
  await context.close();
});

test("the back button opens the exit dialog, and Yes ends on the end card", async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.goto(server.url);
  await h.waitForState(page, ["play"]);
  await playTutorial(page);
  await page.goBack();
  const yes = await h.targetPoint(page, "ui:dialog/yes");
  assert.ok(yes, "the exit dialog is shown");
  assert.equal(new URL(page.url()).origin + "/", server.url, "the page stays");
  await h.tap(page, "ui:dialog/yes");
  assert.equal(await h.waitForState(page, ["ended"]), "ended");
  assert.equal(await page.evaluate(() => !document.getElementById("endcard").classList.contains("hidden")), true);
  await context.close();
});

/// Fails unless a screenshot of `page` shows the board: sky beside it, the lanes' light road between.
async function assertBoardDrawn(page) {
  const img = decodePng(Buffer.from(await page.screenshot({ type: "png" })));
  assert.deepEqual([img.width, img.height], [1080, 1920]);
  const at = (fx, fy) => {
    const i = (Math.floor(fy * img.height) * img.width + Math.floor(fx * img.width)) * 4;
    return [img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]];
  };
  const colours = new Set();
  for (let y = 0; y < img.height; y += 16)
    for (let x = 0; x < img.width; x += 16) {
      const [r, g, b] = at(x / img.width, y / img.height);
      colours.add((r >> 4) * 256 + (g >> 4) * 16 + (b >> 4));
    }
  assert.ok(colours.size > 40, "the frame is not blank (" + colours.size + " colours)");
  const sky = at(0.05, 0.2);
  assert.ok(sky[2] > sky[0] + 20, "the sky beside the lanes is blue: " + sky);
  // The lanes' road between the walls: mostly a light grey, far less blue than the sky (enemies and
  // the tutorial's caption cover some of it).
  for (const fy of [0.25, 0.55, 0.6]) {
    let road = 0;
    for (let fx = 0.4; fx <= 0.6; fx += 0.02) {
      const [r, , b] = at(fx, fy);
      if (r > 120 && b - r < 25) road += 1;
    }
    assert.ok(road >= 6, "the road at " + fy + " of the height: " + road + " of 11 samples");
  }
}

test("a screenshot shows the board drawn: sky above, the lanes' light road in the middle", async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.goto(server.url);
  await h.waitForState(page, ["play"]);
  await new Promise((r) => setTimeout(r, 2000));
  await assertBoardDrawn(page);
  await context.close();
});

test("a multisampled scene is resolved onto the canvas: the board is drawn and WebGL reports no error", async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.goto(server.url + "?msaa=4&ratio=2");
  await h.waitForState(page, ["play"]);
  await new Promise((r) => setTimeout(r, 2000));
  await assertBoardDrawn(page);
  const glComplaints = page.consoleLines.filter((l) => /WebGL|GL_INVALID|INVALID_OPERATION|multisampled/i.test(l) && !/^display: /.test(l));
  assert.deepEqual(glComplaints, []);
  assert.deepEqual(page.consoleErrors, []);
  await context.close();
});

test("the canvas has the device's pixels up to the cap: one per CSS pixel on a software rasteriser", async () => {
  // The suite's Chromium draws WebGL with SwiftShader, which the page must recognise.
  const cases = [
    { ratio: 2, query: "", canvas: "540x960" },
    { ratio: 3, query: "", canvas: "540x960" },
    { ratio: 3, query: "&ratio=2", canvas: "1080x1920" },
    { ratio: 1, query: "&ratio=2", canvas: "540x960" },
    { ratio: 2, query: "&ratio=9", canvas: "540x960" },  // out of range: the page's own cap
  ];
  for (const c of cases) {
    const context = await freshContext();
    const page = await h.phonePage(context, { ...h.phone, deviceScaleFactor: c.ratio });
    await page.goto(server.url + "?load=mid" + c.query);
    await h.waitForState(page, ["play"]);
    const seen = await page.evaluate(() => ({
      canvas: document.getElementById("canvas").width + "x" + document.getElementById("canvas").height,
      css: Math.round(document.getElementById("canvas").getBoundingClientRect().width) + "x" +
        Math.round(document.getElementById("canvas").getBoundingClientRect().height),
      software: window.mergelanes.softwareRasteriser,
      rasteriser: window.mergelanes.rasteriser,
    }));
    assert.match(seen.rasteriser, /SwiftShader/, "the driver's name");
    assert.equal(seen.software, true);
    assert.deepEqual([seen.canvas, seen.css], [c.canvas, "540x960"], "pixel ratio " + c.ratio + c.query);
    await context.close();
  }
});

test("a browser without WebGL 2 gets a readable message, not a blank canvas", async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.evaluateOnNewDocument(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === "webgl2" ? null : real.call(this, kind, ...rest);
    };
  });
  await page.goto(server.url);
  assert.equal(await h.waitForState(page, ["unsupported", "play", "failed"]), "unsupported");
  const shown = await page.evaluate(() => ({
    text: document.getElementById("message-text").textContent,
    visible: !document.getElementById("message").classList.contains("hidden"),
  }));
  assert.equal(shown.visible, true);
  assert.match(shown.text, /WebGL 2/);
  await context.close();
});

test("storage refused: the game plays and says that progress cannot be saved", async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, "indexedDB", { get() { throw new DOMException("refused", "SecurityError"); } });
  });
  await page.goto(server.url);
  assert.equal(await h.waitForState(page, ["play", "failed"]), "play");
  assert.equal(await page.evaluate(() => window.mergelanes.storage), "refused");
  // The store is played read-only, as on a read-only folder: the game logs it and shows its notice.
  assert.ok(page.consoleLines.some((l) => l.includes("progress will not be saved")), page.consoleLines.join("\n"));
  await h.tap(page, "guide");
  await h.waitForDump(page, (d) => d.slots.filter((s) => s === 1).length === 1);
  await context.close();
});

/// Hides the page as a phone does when the player leaves it: the game pauses and saves.
async function hide(page, hidden = true) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

for (const [name, withoutLocks] of [["Web Locks", false], ["a BroadcastChannel, without Web Locks", true]]) {
  test("one tab per browser through " + name + ": a second is refused, and plays once the first is gone", async () => {
    const context = await freshContext();
    const open = async () => {
      const p = await h.phonePage(context);
      if (withoutLocks) await p.evaluateOnNewDocument(() => { delete Navigator.prototype.locks; });
      await p.goto(server.url);
      return p;
    };
    const first = await open();
    assert.equal(await h.waitForState(first, ["play", "refused", "failed"]), "play");
    assert.equal(await first.evaluate(() => navigator.locks === undefined), withoutLocks);
    const second = await open();
    assert.equal(await h.waitForState(second, ["refused", "play"]), "refused");
    assert.match(await second.evaluate(() => document.getElementById("message-text").textContent), /already open/);
    await second.close();
    await first.close();
    // Opened at once after the first one went (as a reload is): it waits for the folder rather than refusing.
    const third = await open();
    assert.equal(await h.waitForState(third, ["play", "refused", "failed"]), "play");
    await context.close();
  });
}

for (const [name, breakWrites] of [
  ["a write refused at once", () => {
    IDBObjectStore.prototype.put = function () { throw new DOMException("the quota is used up", "QuotaExceededError"); };
  }],
  ["a write aborted on its way", () => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...a) {
      const r = put.apply(this, a);
      this.transaction.abort();
      return r;
    };
  }],
]) {
  test("storage failing in mid-game (" + name + "): the game's notice says so, and a later write keeps it all", async () => {
    const context = await freshContext();
    const page = await h.phonePage(context);
    await page.goto(server.url);
    await h.waitForState(page, ["play"]);
    await h.tap(page, "guide");
    const bought = await h.waitForDump(page, (d) => d.slots.filter((s) => s === 1).length === 1);
    assert.equal(bought.saveProblem, null);
    await page.evaluate(() => { window.workingPut = IDBObjectStore.prototype.put; });
    await page.evaluate(`(${breakWrites.toString()})()`);
    await hide(page);
    await h.waitForDump(page, (d) => d.saveProblem === "failing");
    await hide(page, false);
    await page.waitForFunction(() => window.mergelanes.writesFailing);
    const end = Date.now() + 10000;
    while (!page.consoleLines.some((l) => l.includes("saves are failing")) && Date.now() < end)
      await new Promise((r) => setTimeout(r, 100));
    assert.ok(page.consoleLines.some((l) => l.includes("saves are failing")), "the game's own notice is up");
    // The storage works again: the next save-all writes everything, and the notice goes.
    await page.evaluate(() => { IDBObjectStore.prototype.put = window.workingPut; });
    const before = await page.evaluate(() => window.mergelanes.syncs);
    await h.tap(page, "guide");
    await h.waitForDump(page, (d) => d.slots.filter((s) => s === 1).length === 2);
    await hide(page);
    await page.waitForFunction((n) => window.mergelanes.syncs > n, {}, before);
    const saved = await h.dump(page);
    assert.equal(saved.saveProblem, null);
    await page.reload();
    await h.waitForState(page, ["play"]);
    const back = await h.dump(page);
    assert.deepEqual([back.slots, back.money], [saved.slots, saved.money]);
    await context.close();
  });
}

test("a reload right after the page is hidden keeps what the hiding saved", async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.goto(server.url);
  await h.waitForState(page, ["play"]);
  await h.tap(page, "guide");
  await h.tap(page, "guide");
  const played = await h.waitForDump(page, (d) => d.slots.filter((s) => s === 1).length === 2);
  // Hidden and reloaded in one go: nothing waits for the write to finish.
  await Promise.all([
    page.waitForNavigation(),
    page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
      location.reload();
    }).catch(() => {}),  // the page goes while this runs
  ]);
  await h.waitForState(page, ["play"]);
  const back = await h.dump(page);
  assert.deepEqual([back.slots, back.money], [played.slots, played.money]);
  await context.close();
});

test("the loading bar moves with the download and reaches the end", async () => {
  const context = await freshContext();
  const page = await h.phonePage(context);
  await page.evaluateOnNewDocument(() => {
    window.barWidths = [];
    const look = () => {
      const bar = document.getElementById("progress");
      const w = bar ? bar.style.width : "";
      if (w && w !== window.barWidths[window.barWidths.length - 1]) window.barWidths.push(w);
    };
    setInterval(look, 10);
  });
  // About a megabyte a second: the module and the data take seconds to come.
  await page.emulateNetworkConditions({ download: 1 << 20, upload: 1 << 20, latency: 20 });
  await page.goto(server.url);
  assert.equal(await h.waitForState(page, ["play", "failed"]), "play");
  await new Promise((r) => setTimeout(r, 100));
  const widths = (await page.evaluate(() => window.barWidths)).map((w) => Number(w.replace("%", "")));
  const between = widths.filter((w) => w > 0 && w < 100);
  assert.ok(between.length >= 5, "the bar moved through " + widths.join(", "));
  for (let i = 1; i < widths.length; i++) assert.ok(widths[i] >= widths[i - 1], "the bar never goes back: " + widths.join(", "));
  assert.equal(widths[widths.length - 1], 100);
  await context.close();
});

test("the atlases painted on a first visit are taken from the cache on the next, and a spoilt copy is painted anew", async () => {
  const context = await freshContext();
  const visit = async () => {
    const page = await h.phonePage(context);
    await page.goto(server.url);
    assert.equal(await h.waitForState(page, ["play", "failed"]), "play");
    return { page, times: await page.evaluate(() => window.mergelanes.times) };
  };
  let last = await visit();
  assert.ok("atlases painted" in last.times, JSON.stringify(last.times));
  await last.page.waitForFunction(() => window.mergelanes.paintedKept, { timeout: 20000 });
  await last.page.close();
  last = await visit();
  assert.ok("atlases from the cache" in last.times, JSON.stringify(last.times));
  // A copy cut short, then one of the right length under a foreign header: both are painted over.
  for (const spoil of ["short", "foreign"]) {
    await last.page.evaluate(async (how) => {
      const name = (await caches.keys()).find((n) => n.endsWith("-painted"));
      const cache = await caches.open(name);
      const bytes = new Uint8Array(await (await cache.match("atlases")).arrayBuffer());
      const spoilt = how === "short" ? bytes.slice(0, bytes.length - 1) : bytes.map((b, i) => (i < 8 ? 0 : b));
      await cache.put("atlases", new Response(spoilt));
    }, spoil);
    await last.page.close();
    last = await visit();
    assert.ok("atlases painted" in last.times, spoil + ": " + JSON.stringify(last.times));
    await last.page.waitForFunction(() => window.mergelanes.paintedKept, { timeout: 20000 });
  }
  await context.close();
});

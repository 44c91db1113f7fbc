// The page's measurements, printed as one JSON line each (run from build/web-suite after
// `scripts/web.sh test`, or from tests/web with its packages installed):
//
//   node measure.mjs download            compressed bytes of the module and the data, as served
//   node measure.mjs start [N]           navigation to the first play frame, cold and warm, N times each,
//                                        with the median time of each step of the start (ms)
//   node measure.mjs fps mid|peak [S]    frames per second over S seconds of a fixed combat load
//   node measure.mjs memory [SECONDS]    the module's memory after SECONDS of bot play (game time)
//
// The phone is the suite's: 540x960 CSS pixels at a pixel ratio of 2 (ML_WEB_DPR changes it).
// ML_WEB_QUERY adds address parameters to the measured page (for example "&msaa=4&ratio=2").
import * as h from "./harness.mjs";

const viewport = { ...h.phone, deviceScaleFactor: Number(process.env.ML_WEB_DPR || h.phone.deviceScaleFactor) };
const [what, arg] = process.argv.slice(2);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await h.startServer();
const browser = await h.launch();
try {
  if (what === "download") {
    const sizes = {};
    for (const f of ["game.wasm", "game.data", "game.js"]) {
      const r = await fetch(server.url + f, { headers: { "Accept-Encoding": "gzip" } });
      sizes[f] = Number(r.headers.get("content-length"));
      await r.arrayBuffer();
    }
    sizes.total = sizes["game.wasm"] + sizes["game.data"] + sizes["game.js"];
    console.log(JSON.stringify({ download: sizes }));
  } else if (what === "start") {
    const runs = Number(arg || 5);
    const cold = [], warm = [];
    const steps = { cold: {}, warm: {} };
    const visit = async (page, into, kind) => {
      await page.goto(server.url);
      const state = await h.waitForState(page, ["play", "failed", "refused"]);
      if (state !== "play") throw new Error("the page did not start: " + state);
      const t = await page.evaluate(() => ({ first: window.mergelanes.firstPlayFrameMs, times: window.mergelanes.times }));
      into.push(t.first);
      for (const [step, ms] of Object.entries(t.times || {})) (steps[kind][step] ||= []).push(ms);
    };
    for (let i = 0; i < runs; i++) {
      const context = await browser.createBrowserContext();
      const page = await h.phonePage(context, viewport);
      await visit(page, cold, "cold");
      // Warm: the offline copy and the painted atlases are stored.
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => window.mergelanes.paintedKept, { timeout: 20000 });
      await new Promise((r) => setTimeout(r, 500));
      await page.close();
      await visit(await h.phonePage(context, viewport), warm, "warm");
      await context.close();
    }
    const medians = (byStep) => Object.fromEntries(Object.entries(byStep).map(([k, v]) => [k, Math.round(median(v))]).sort((a, b) => a[1] - b[1]));
    console.log(JSON.stringify({ startMs: { cold: median(cold), warm: median(warm), coldAll: cold, warmAll: warm,
      coldSteps: medians(steps.cold), warmSteps: medians(steps.warm) } }));
  } else if (what === "fps") {
    const seconds = Number(process.argv[4] || 10);
    const context = await browser.createBrowserContext();
    const page = await h.phonePage(context, viewport);
    await page.goto(server.url + "?load=" + (arg || "mid") + (process.env.ML_WEB_QUERY || ""));
    await h.waitForState(page, ["play"]);
    await new Promise((r) => setTimeout(r, 3000));
    const samples = [];
    for (let s = 0; s < seconds; s++) {
      await new Promise((r) => setTimeout(r, 1000));
      samples.push(await page.evaluate(() => window.mergelanes.fps()));
    }
    const canvas = await page.evaluate(() => document.getElementById("canvas").width + "x" + document.getElementById("canvas").height);
    console.log(JSON.stringify({ fps: { load: arg || "mid", dpr: viewport.deviceScaleFactor, canvas, median: median(samples), samples } }));
  } else if (what === "memory") {
    const seconds = Number(arg || 600);
    const context = await browser.createBrowserContext();
    const page = await h.phonePage(context, viewport);
    await page.goto(server.url + "?bot=1");
    await h.waitForState(page, ["play"]);
    await page.waitForFunction((s) => window.mergelanes.dump().time >= s, { timeout: 0, polling: 1000 }, seconds);
    const bytes = await page.evaluate(() => window.mergelanes.memoryBytes());
    const d = await h.dump(page);
    console.log(JSON.stringify({ memory: { gameSeconds: d.time, bytes, mib: bytes / 1048576 } }));
  } else {
    console.error("usage: node measure.mjs download | start [N] | fps mid|peak [SECONDS] | memory [SECONDS]");
    process.exitCode = 2;
  }
} finally {
  await browser.close();
  server.stop();
}

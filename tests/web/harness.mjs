// What the browser suite shares: the page served from build/web on a loopback port, Debian's Chromium
// driven by puppeteer-core as a phone (touch, 540x960 CSS pixels at a pixel ratio of 2), and the
// page's test hooks (window.mergelanes).
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, copyFileSync, readdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = process.env.ML_WEB_ROOT || path.resolve(here, "../..");
export const buildDir = process.env.ML_WEB_BUILD || path.join(root, "build/web");
export const phone = { width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

const chromiumFlags = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
  "--disable-background-timer-throttling",
  "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows"];

/// Serves build/web (with the suite's script fixtures under test/) on a free loopback port.
export async function startServer() {
  if (!existsSync(path.join(buildDir, "index.html"))) throw new Error(buildDir + " has no page: run scripts/web.sh first");
  const fixtures = path.join(buildDir, "test");
  mkdirSync(fixtures, { recursive: true });
  for (const f of readdirSync(path.join(here, "fixtures"))) copyFileSync(path.join(here, "fixtures", f), path.join(fixtures, f));
  const port = 20000 + Math.floor(Math.random() * 20000);
  const server = spawn("python3", [path.join(root, "web/serve.py"), "--dir", buildDir, "--port", String(port)],
    { stdio: ["ignore", "pipe", "inherit"] });
  await new Promise((resolve, reject) => {
    server.once("exit", (code) => reject(new Error("the page's server ended at once (" + code + ")")));
    server.stdout.once("data", resolve);
  });
  return { url: "http://127.0.0.1:" + port + "/", stop: () => server.kill() };
}

export async function launch() {
  const profile = mkdtempSync(path.join(tmpdir(), "mergelanes-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.ML_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args: chromiumFlags,
    protocolTimeout: 600000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

/// A page of `context` with phone emulation and its console collected.
export async function phonePage(context, viewport = phone) {
  const page = await context.newPage();
  await page.setViewport(viewport);
  page.consoleErrors = [];
  page.consoleLines = [];
  page.on("console", (m) => {
    page.consoleLines.push(m.text());
    if (m.type() === "error") page.consoleErrors.push(m.text());
  });
  page.on("pageerror", (e) => page.consoleErrors.push("page error: " + e.message));
  return page;
}

export async function waitForState(page, states, timeout = 120000) {
  await page.waitForFunction((s) => window.mergelanes && s.includes(window.mergelanes.state), { timeout, polling: 100 },
    states);
  return page.evaluate(() => window.mergelanes.state);
}

export const dump = (page) => page.evaluate(() => window.mergelanes.dump());

/// Waits until `fn(dump)` holds, or fails after `timeout` ms with the last dump.
export async function waitForDump(page, fn, timeout = 60000) {
  const end = Date.now() + timeout;
  let d = null;
  while (Date.now() < end) {
    d = await dump(page);
    if (d && fn(d)) return d;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("the game did not get there; last dump: " + JSON.stringify(d));
}

/// CSS pixels of a script target (`guide`, `slot:0`, `ui:dialog/yes`), waiting until it is shown.
export async function targetPoint(page, name, timeout = 30000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const p = await page.evaluate((n) => window.mergelanes.target(n), name);
    if (p) return p;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(name + " is not shown");
}

export async function tap(page, name) {
  const p = await targetPoint(page, name);
  await page.touchscreen.touchStart(p.x, p.y);
  await new Promise((r) => setTimeout(r, 80));
  await page.touchscreen.touchEnd();
  await new Promise((r) => setTimeout(r, 150));
}

/// A finger's drag from one target to another, over several moves.
export async function drag(page, from, to) {
  const a = await targetPoint(page, from);
  const b = await targetPoint(page, to);
  await page.touchscreen.touchStart(a.x, a.y);
  await new Promise((r) => setTimeout(r, 80));
  for (let i = 1; i <= 10; i++) {
    await page.touchscreen.touchMove(a.x + ((b.x - a.x) * i) / 10, a.y + ((b.y - a.y) * i) / 10);
    await new Promise((r) => setTimeout(r, 40));
  }
  await page.touchscreen.touchEnd();
  await new Promise((r) => setTimeout(r, 200));
}

/// The desktop executable (for the same-game comparison), or null when it has not been built.
export function desktopExe() {
  for (const p of [process.env.ML_DESKTOP_EXE, path.join(root, "build/ci/mergelanes"), path.join(root, "build/release/mergelanes")])
    if (p && existsSync(p)) return p;
  return null;
}

/// The desktop's headless script run of `fixture` on a fresh save folder: its dump lines.
export function desktopDumps(fixture, size, seed = 1) {
  const saveDir = mkdtempSync(path.join(tmpdir(), "mergelanes-desktop-"));
  try {
    const r = spawnSync(desktopExe(), ["--headless", "--script", path.join(here, "fixtures", fixture), "--size", size,
      "--seed", String(seed), "--save-dir", saveDir], { encoding: "utf8", timeout: 300000 });
    if (r.status !== 0) throw new Error("the desktop run failed (" + r.status + "): " + r.stderr);
    return r.stdout.split("\n").filter((l) => l.startsWith("{")).map((l) => JSON.parse(l));
  } finally {
    rmSync(saveDir, { recursive: true, force: true });
  }
}

// Plays a level solution in the page by touch, as a phone's player would, through chromium's DevTools
// protocol (Input.dispatchTouchEvent), and takes screenshots on the way. The page runs in lockstep
// (?lockstep): the game runs to the frame before each touch's and waits there, so a software renderer
// far too slow for real time does not shift the touches against the game; it draws only for the
// screenshots:
//   node touch_play.mjs PAGE_URL SOLUTION.json OUT_PREFIX [--second-finger] [--hide-at FRAME] [--no-vibrate]
// It writes OUT_PREFIX-report.json and OUT_PREFIX-store.sqlite3, the store as the page found it in
// IndexedDB after a reload. --hide-at hides the page at that frame (the game's pause) and closes it at
// once instead; a new page then reads the store back. The pulses the game hands navigator.vibrate are
// recorded in the report; --no-vibrate plays in a browser without it. The report also tells how much
// of the won panel the last two shots show (wonPanel, a second after the level's end; endPanel, at it).
// The page is 360x640 CSS pixels at pixel ratio 3: the 1080x1920 pixels the solution was made on
// (its pointer positions are pixels from the bottom left). Its clicks on named buttons become taps on
// the button's place on that screen.
import { readFileSync, writeFileSync } from "node:fs";
import { launchChromium } from "./chromium.mjs";

const [pageUrl, solutionFile, outPrefix, ...flags] = process.argv.slice(2);
const secondFinger = flags.includes("--second-finger");
const noVibrate = flags.includes("--no-vibrate");
const hideAt = flags.includes("--hide-at") ? Number(flags[flags.indexOf("--hide-at") + 1]) : 0;
const Ratio = 3, Height = 1920;
const buttons = { "Canvas/Start Panel/Start Button": [540, 1920 - 810] };
const solution = JSON.parse(readFileSync(solutionFile, "utf8"));

const browser = await launchChromium();
const report = { errors: [], shots: [], vibrations: [], haptics: 0, bridgeLines: [] };
async function main() {
  const page = await browser.newPage();
  page.on("console", (m) => {
    if (m.type() === "error") report.errors.push(m.text());
    if (m.text().includes("Haptic ")) ++report.haptics;
    if (m.text().includes("[java] vibrate") || m.text().includes("vibrator")) report.bridgeLines.push(m.text());
  });
  // The browser's vibrator: watched (it records the pulses the game hands it), or taken away
  // (--no-vibrate: a browser without navigator.vibrate, as Safari and desktops).
  await page.evaluateOnNewDocument((noVibrate) => {
    window.holdfastVibrations = [];
    if (noVibrate) delete Navigator.prototype.vibrate;
    else Navigator.prototype.vibrate = (pattern) => { window.holdfastVibrations.push(pattern); return true; };
  }, noVibrate);
  page.on("pageerror", (e) => report.errors.push(String(e)));
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: Ratio, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await page.goto(pageUrl + "?lockstep", { waitUntil: "load" });
  await page.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 60000 });
  const frameNow = () => page.evaluate(() => Module.holdfastFrame || 0);
  const runTo = async (frame) => {
    await page.evaluate((f) => { Module.holdfastRunTo = f; }, frame);
    await page.waitForFunction((f) => (Module.holdfastFrame || 0) >= f, { polling: "raf", timeout: 120000 }, frame);
  };
  const shot = async (name) => {
    const frame = await frameNow();
    await page.evaluate(() => { Module.holdfastDrawNext = true; });
    await page.waitForFunction(() => !Module.holdfastDrawNext, { polling: "raf", timeout: 60000 });
    const path = `${outPrefix}-${name}.png`;
    const png = Buffer.from(await page.screenshot({ path }));
    report.shots.push(`${path} (frame ${frame})`);
    return png;
  };
  // How much of the won panel a shot shows: the share of the pixels of its title's place
  // ("LEVEL COMPLETE", in gold) and of its Next Level button's place (green) that have those
  // colours. Places in pixels from the top left of the 1080x1920 screen.
  const wonPanelIn = (png) => page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const share = (x, y, w, h, [r, g, b]) => {
      const p = context.getImageData(x, y, w, h).data;
      let n = 0;
      for (let i = 0; i < p.length; i += 4)
        if (Math.abs(p[i] - r) < 30 && Math.abs(p[i + 1] - g) < 30 && Math.abs(p[i + 2] - b) < 30) ++n;
      return n / (p.length / 4);
    };
    return { title: share(90, 520, 900, 100, [0xf2, 0xc2, 0x3d]), button: share(260, 1480, 560, 160, [0x3f, 0xa3, 0x4d]) };
  }, png.toString("base64"));
  await runTo(2);
  await shot("start");

  const css = (x, y) => ({ x: x / Ratio, y: (Height - y) / Ratio });
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  const events = solution.events;
  // A touch sent while the game waits at frame f - 1 is read at the start of frame f, as the
  // script's event of frame f is.
  const wait = (frame) => runTo(frame - 1);
  let shotsTaken = 0, down = null, aimShot = false, climbAt = null;
  const readStore = async (p) => {
    const bytes = await p.evaluate(() => {
      const data = FS.readFile("/save/progress.sqlite3");
      let text = "";
      for (const b of data) text += String.fromCharCode(b);
      return btoa(text);
    });
    writeFileSync(`${outPrefix}-store.sqlite3`, Buffer.from(bytes, "base64"));
  };
  // The store's file as IndexedDB holds it (IDBFS's database "/save", one record per file), base64.
  const copyInIndexedDb = (p) => p.evaluate(() => new Promise((done, fail) => {
    const request = indexedDB.open("/save");
    request.onerror = () => fail(request.error);
    request.onsuccess = () => {
      const get = request.result.transaction(["FILE_DATA"]).objectStore("FILE_DATA").get("/save/progress.sqlite3");
      get.onerror = () => fail(get.error);
      get.onsuccess = () => {
        request.result.close();
        let text = "";
        for (const b of (get.result ? get.result.contents : [])) text += String.fromCharCode(b);
        done(btoa(text));
      };
    };
  }));
  // From frame hideAt on, waits for a frame whose writes to the store have not been copied to
  // IndexedDB yet (the copy due 0.5 s after a write has not started), hides the page in the same
  // moment and checks that hiding started a copy of its own. Once that copy is done the page is
  // closed, and IndexedDB, read from a page of the same site that does not start the game, must hold
  // the store as it was when the page was hidden: only the copy made at hiding can have brought it.
  const hideWithUncopiedWrite = async () => {
    for (let frame = hideAt; frame < hideAt + 600; ++frame) {
      await runTo(frame);
      const before = await page.evaluate(() => [Module.holdfastCopiesStarted || 0, !!Module.holdfastSaving]);
      const copied = await copyInIndexedDb(page);
      const hidden = await page.evaluate((copied, startedBefore) => {
        const started = Module.holdfastCopiesStarted || 0;
        const memory = () => { let t = ""; for (const b of FS.readFile("/save/progress.sqlite3")) t += String.fromCharCode(b); return btoa(t); };
        // A copy that started while IndexedDB was read may carry the write: try the next frame.
        if (Module.holdfastSaving || started !== startedBefore || memory() === copied) return null;
        Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
        return { copy: Module.holdfastCopiesStarted, startedByHiding: Module.holdfastCopiesStarted === started + 1, store: memory() };
      }, copied, before[0]);
      if (!hidden) continue;
      if (!hidden.startedByHiding) throw new Error(`hiding the page at frame ${frame} started no copy to IndexedDB`);
      await page.waitForFunction((n) => (Module.holdfastCopiesDone || 0) >= n, { timeout: 10000 }, hidden.copy);
      await page.close();
      const blank = await browser.newPage();
      await blank.goto(pageUrl + "remote-config.json");
      const kept = await copyInIndexedDb(blank);
      await blank.close();
      writeFileSync(`${outPrefix}-store.sqlite3`, Buffer.from(kept, "base64"));
      if (kept !== hidden.store)
        throw new Error(`IndexedDB does not hold the store of frame ${frame}, when the page was hidden`);
      return `hidden at frame ${frame}, with a write of that frame not yet copied; the copy made at hiding kept it`;
    }
    throw new Error(`no write to the store between frames ${hideAt} and ${hideAt + 600} to hide the page after`);
  };
  const reopen = async () => {
    const next = await browser.newPage();
    await next.goto(pageUrl + "?lockstep", { waitUntil: "load" });
    await next.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 60000 });
    return next;
  };
  for (const e of events) {
    if (hideAt && e.frame > hideAt) {
      report.hidden = await hideWithUncopiedWrite();
      break;
    }
    await wait(e.frame);
    if (e.click) {
      const [x, y] = buttons[e.click] || [540, 960];
      await touch("touchStart", [{ ...css(x, y), id: 0 }]);
      await touch("touchEnd", []);
    } else if (e.pointer === "down") {
      down = css(e.x, e.y);
      await touch("touchStart", [{ ...down, id: 0 }]);
    } else if (e.pointer === "move") {
      const p = css(e.x, e.y);
      if (secondFinger && shotsTaken === 0 && e.frame === events.find((v) => v.pointer === "down").frame + 5)
        // A second finger lands far away and moves: the game must ignore it.
        await touch("touchStart", [{ ...p, id: 0 }, { x: 300, y: 100, id: 1 }]);
      const points = [{ ...p, id: 0 }];
      if (secondFinger && shotsTaken === 0) points.push({ x: 300 - (e.frame % 20) * 10, y: 100 + (e.frame % 20) * 10, id: 1 });
      await touch("touchMove", points);
      if (!aimShot && shotsTaken === 0 && e.frame >= 20) { aimShot = true; await shot("aim"); }
    } else if (e.pointer === "up") {
      await touch("touchEnd", []);
      ++shotsTaken;
      if (shotsTaken === 2) climbAt = e.frame + 60;
    } else if (e.quit) {
      break;
    }
    if (climbAt && e.frame >= climbAt - 30 && !report.shots.some((s) => s.includes("-climb.png"))) {
      await wait(climbAt);
      await shot("climb");
    }
  }
  if (hideAt) return;
  await wait(events[events.length - 1].frame);
  report.endPanel = await wonPanelIn(await shot("end"));
  // The won panel has come in a second later.
  await runTo((await frameNow()) + 60);
  report.wonPanel = await wonPanelIn(await shot("won"));
  report.vibrations = await page.evaluate(() => window.holdfastVibrations);
  report.store = await page.evaluate(() => {
    const names = FS.readdir("/save").filter((n) => n !== "." && n !== "..");
    return names.map((n) => `${n}:${FS.stat("/save/" + n).size}`).join(" ");
  });

  // A second tab of the game is the second copy: it says so and does not play.
  const second = await browser.newPage();
  await second.goto(pageUrl, { waitUntil: "load" });
  await second.waitForFunction(() => document.getElementById("bar").style.display === "none" ||
                                     document.getElementById("cover").style.display === "none", { timeout: 60000 });
  report.secondTab = await second.evaluate(() => document.getElementById("cover").style.display === "none"
    ? "played" : document.getElementById("message").textContent);
  await second.close();

  // The progress reached IndexedDB (within 0.6 s of the last write): a reload finds it.
  await new Promise((r) => setTimeout(r, 1500));
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 60000 });
  await runTo(2);
  await shot("reload");
  await readStore(page);
}
try {
  await main();
} finally {
  await browser.close();
  writeFileSync(`${outPrefix}-report.json`, JSON.stringify(report, null, 1));
  console.log(JSON.stringify(report));
}

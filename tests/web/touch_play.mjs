// Plays a level solution in the page by touch, as a phone's player would, through chromium's DevTools
// protocol (Input.dispatchTouchEvent), and takes screenshots on the way. Each touch is sent once the
// game has run to the frame before the script's (Module.holdfastFrame), so a slow software renderer
// does not shift the touches against the game:
//   node touch_play.mjs PAGE_URL SOLUTION.json OUT_PREFIX [--second-finger]
// The page is 360x640 CSS pixels at pixel ratio 3: the 1080x1920 pixels the solution was made on
// (its pointer positions are pixels from the bottom left). Its clicks on named buttons become taps on
// the button's place on that screen.
import { readFileSync, writeFileSync } from "node:fs";
import puppeteer from "puppeteer-core";

const [pageUrl, solutionFile, outPrefix, ...flags] = process.argv.slice(2);
const secondFinger = flags.includes("--second-finger");
const Ratio = 3, Height = 1920;
const buttons = { "Canvas/Start Panel/Start Button": [540, 1920 - 810] };
const solution = JSON.parse(readFileSync(solutionFile, "utf8"));

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"],
});
const report = { errors: [], shots: [] };
try {
  const page = await browser.newPage();
  page.on("console", (m) => { if (m.type() === "error") report.errors.push(m.text()); });
  page.on("pageerror", (e) => report.errors.push(String(e)));
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: Ratio, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await page.goto(pageUrl, { waitUntil: "load" });
  await page.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 60000 });
  await new Promise((r) => setTimeout(r, 1000));
  const shot = async (name) => {
    const path = `${outPrefix}-${name}.png`;
    await page.screenshot({ path });
    report.shots.push(path);
  };
  await shot("start");

  const css = (x, y) => ({ x: x / Ratio, y: (Height - y) / Ratio });
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  const events = solution.events;
  const frameNow = () => page.evaluate(() => Module.holdfastFrame || 0);
  // The script's frames count from the run's start; the page ran some before the first touch.
  const offset = (await frameNow()) - events[0].frame + 1;
  const wait = async (frame) => {
    while ((await frameNow()) < frame + offset - 1) await new Promise((r) => setTimeout(r, 2));
  };
  let shotsTaken = 0, down = null, aimShot = false, climbAt = null;
  for (const e of events) {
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
    if (climbAt && e.frame >= climbAt - 30 && !report.shots.some((s) => s.endsWith("climb.png"))) {
      await wait(climbAt);
      await shot("climb");
    }
  }
  await wait(events[events.length - 1].frame);
  await shot("end");
  report.store = await page.evaluate(() => {
    const names = FS.readdir("/save").filter((n) => n !== "." && n !== "..");
    return names.map((n) => `${n}:${FS.stat("/save/" + n).size}`).join(" ");
  });
} finally {
  await browser.close();
}
writeFileSync(`${outPrefix}-report.json`, JSON.stringify(report, null, 1));
console.log(JSON.stringify(report));

// Measures the page in Debian's chromium for bench/web.sh: node measure.mjs PAGE_URL MODE ...
//   script SCRIPT_URL FRAMES [PLAYS]  ms of a scripted run (no drawing): the first play in main,
//                              the least processor time of PLAYS more in the same page
//   draw WIDTH HEIGHT          ms per drawn frame at WIDTH x HEIGHT pixels (pixel ratio 1)
//   open                       ms from opening the page to its first drawn frame
import { launchChromium } from "./chromium.mjs";

const [pageUrl, mode, ...rest] = process.argv.slice(2);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  if (mode === "script") {
    // Plays the script once as the page opens, then PLAYS more times in the same page; prints the
    // first play's ms and the least processor time of the page's main thread among the later ones (the
    // browser compiles the page's code in tiers while it runs: the later plays run the final code).
    const [script, frames, plays = "8"] = rest;
    await page.goto(`${pageUrl}?script=${encodeURIComponent(script)}&frames=${frames}`, { waitUntil: "load" });
    await page.waitForFunction(() => document.title === "done", { timeout: 600000, polling: 100 });
    const first = Number(await page.evaluate(() => document.getElementById("dump").dataset.ms));
    const cdp = await page.createCDPSession();
    await cdp.send("Performance.enable");
    const threadTime = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "ThreadTime").value;
    let best = Infinity;
    for (let i = 0; i < Number(plays); ++i) {
      const before = await threadTime();
      const status = await page.evaluate(() => window.holdfastPlayAgain().status);
      if (status !== 0) throw new Error(`a play ended with status ${status}`);
      best = Math.min(best, (await threadTime()) - before);
    }
    console.log(`${first} ${best * 1000}`);
  } else if (mode === "draw") {
    await page.setViewport({ width: Number(rest[0]), height: Number(rest[1]), deviceScaleFactor: 1 });
    await page.goto(pageUrl, { waitUntil: "load" });
    await page.waitForFunction(() => (Module.holdfastFrame || 0) > 30, { timeout: 60000 });
    const ms = await page.evaluate(() => new Promise((done) => {
      let n = 0;
      const start = performance.now();
      const step = () => (++n < 60 ? requestAnimationFrame(step) : done((performance.now() - start) / n));
      requestAnimationFrame(step);
    }));
    console.log(ms.toFixed(2));
  } else if (mode === "open") {
    await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
    const start = Date.now();
    await page.goto(pageUrl, { waitUntil: "load" });
    await page.waitForFunction(() => window.Module && (Module.holdfastFrame || 0) >= 1, { timeout: 60000, polling: "raf" });
    console.log(Date.now() - start);
  }
} finally {
  await browser.close();
}

// Measures the page in Debian's chromium for bench/web.sh: node measure.mjs PAGE_URL MODE ...
//   script SCRIPT_URL FRAMES   ms spent in main for a scripted run (no drawing)
//   draw WIDTH HEIGHT          ms per drawn frame at WIDTH x HEIGHT pixels (pixel ratio 1)
//   open                       ms from opening the page to its first drawn frame
import puppeteer from "puppeteer-core";

const [pageUrl, mode, ...rest] = process.argv.slice(2);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"],
});
try {
  const page = await browser.newPage();
  if (mode === "script") {
    const [script, frames] = rest;
    await page.goto(`${pageUrl}?script=${encodeURIComponent(script)}&frames=${frames}`, { waitUntil: "load" });
    await page.waitForFunction(() => document.title === "done", { timeout: 600000, polling: 100 });
    console.log(await page.evaluate(() => document.getElementById("dump").dataset.ms));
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

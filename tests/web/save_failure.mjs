// A copy to IndexedDB that fails shows the red band: node save_failure.mjs PAGE_URL OUT.png
// IndexedDB is made to fail (FS.syncfs answers an error), the page is hidden and shown again (the
// pause asks for a copy at once), and the next drawn frame must carry the band across its top.
import { launchChromium } from "./chromium.mjs";

const [pageUrl, out] = process.argv.slice(2);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await page.goto(pageUrl + "?lockstep", { waitUntil: "load" });
  await page.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 60000 });
  const redShare = async (path) => {
    await page.evaluate(() => { Module.holdfastDrawNext = true; });
    await page.waitForFunction(() => !Module.holdfastDrawNext, { polling: "raf", timeout: 60000 });
    const png = Buffer.from(await page.screenshot({ path })).toString("base64");
    return await page.evaluate(async (data) => {
      const image = new Image();
      image.src = "data:image/png;base64," + data;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      const band = context.getImageData(0, 0, image.width, Math.round(image.height * 0.08)).data;
      let n = 0;
      for (let i = 0; i < band.length; i += 4) if (band[i] > 100 && band[i + 1] < 60 && band[i + 2] < 60) ++n;
      return n / (band.length / 4);
    }, png);
  };
  const runTo = async (frame) => {
    await page.evaluate((f) => { Module.holdfastRunTo = f; }, frame);
    await page.waitForFunction((f) => (Module.holdfastFrame || 0) >= f, { polling: "raf", timeout: 60000 }, frame);
  };
  await runTo(5);
  const before = await redShare(out.replace(/\.png$/, "-before.png"));
  await page.evaluate(() => {
    FS.syncfs = (populate, done) => setTimeout(() => done(new Error("QuotaExceededError: the quota has been exceeded")), 0);
    const setHidden = (hidden) => {
      Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    };
    setHidden(true);
    setHidden(false);
  });
  await new Promise((r) => setTimeout(r, 300));
  await runTo(8);
  const red = await redShare(out);
  console.log(`dark red in the top 8%: ${(before * 100).toFixed(1)}% of the pixels before, ${(red * 100).toFixed(1)}% after`);
  if (before > 0.05 || red < 0.3) process.exitCode = 1;
} finally {
  await browser.close();
}

// Opens the page in Debian's chromium (headless, software WebGL) at a phone's size and writes a
// screenshot: node shoot.mjs URL OUT.png [WIDTH HEIGHT RATIO WAIT_MS]. Fails (exit 1) on a console
// error or a picture of fewer than 50 colours (a blank or a cover instead of the game).
import { launchChromium } from "./chromium.mjs";

const [url, out, width = "360", height = "800", ratio = "3", waitMs = "3000"] = process.argv.slice(2);
const browser = await launchChromium(["--autoplay-policy=no-user-gesture-required"]);
try {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); console.log(`[console.${m.type()}] ${m.text()}`); });
  page.on("pageerror", (e) => { problems.push(String(e)); console.log(`[pageerror] ${e}`); });
  await page.setViewport({ width: Number(width), height: Number(height), deviceScaleFactor: Number(ratio),
                           isMobile: true, hasTouch: true });
  const opened = Date.now();
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => document.getElementById("cover").style.display === "none" ||
                                    document.getElementById("bar").style.display === "none", { timeout: 60000 });
  console.log(`started in ${Date.now() - opened} ms`);
  await new Promise((r) => setTimeout(r, Number(waitMs)));
  const png = Buffer.from(await page.screenshot({ path: out })).toString("base64");
  const blank = await browser.newPage();
  const colours = await blank.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const seen = new Set();
    for (let i = 0; i < pixels.length; i += 4 * 97) seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    return seen.size;
  }, png);
  console.log(`wrote ${out}; ${problems.length} console errors; ${colours} colours`);
  if (problems.length > 0 || colours < 50) process.exitCode = 1;
} finally {
  await browser.close();
}

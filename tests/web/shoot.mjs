// Opens the page in Debian's chromium (headless, software WebGL) at a phone's size and writes a
// screenshot: node shoot.mjs URL OUT.png [WIDTH HEIGHT RATIO WAIT_MS]
import puppeteer from "puppeteer-core";

const [url, out, width = "360", height = "800", ratio = "3", waitMs = "3000"] = process.argv.slice(2);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
         "--autoplay-policy=no-user-gesture-required"],
});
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
  await page.screenshot({ path: out });
  console.log(`wrote ${out}; ${problems.length} console errors`);
} finally {
  await browser.close();
}

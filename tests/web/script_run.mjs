// Plays an input script in the page (?script=...) in Debian's chromium and writes the page's dump:
// node script_run.mjs PAGE_URL SCRIPT_URL OUT.json [QUERY]   (QUERY: e.g. "frames=900&lifecycle=1")
import { writeFileSync } from "node:fs";
import puppeteer from "puppeteer-core";

const [pageUrl, scriptUrl, out, query = ""] = process.argv.slice(2);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"],
});
try {
  const page = await browser.newPage();
  const log = [];
  page.on("console", (m) => log.push(`[${m.type()}] ${m.text()}`));
  page.on("pageerror", (e) => log.push(`[pageerror] ${e}`));
  const url = `${pageUrl}?script=${encodeURIComponent(scriptUrl)}${query ? "&" + query : ""}`;
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => document.title === "done", { timeout: 600000, polling: 200 });
  const result = await page.evaluate(() => {
    const pre = document.getElementById("dump");
    return { dump: pre.textContent, status: pre.dataset.status, ms: pre.dataset.ms };
  });
  writeFileSync(out, result.dump);
  writeFileSync(out.replace(/\.json$/, "") + ".log", log.join("\n") + "\n");
  console.log(`status ${result.status}, ${Number(result.ms).toFixed(0)} ms in main, ${result.dump.length} bytes of dump`);
} finally {
  await browser.close();
}

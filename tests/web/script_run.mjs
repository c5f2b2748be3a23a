// Plays input scripts in the page (?script=...) in Debian's chromium and writes each page's dump:
//   node script_run.mjs PAGE_URL LIST OUT_DIR
// LIST has one script a line: NAME SCRIPT_URL QUERY (QUERY: e.g. "frames=900&lifecycle=1"). Each is
// played in a page of its own (one browser for all); OUT_DIR/NAME-page.json gets the dump,
// OUT_DIR/NAME-page.log the game's log and the console. Exits non-zero when a page fails to play.
import { readFileSync, writeFileSync } from "node:fs";
import { launchChromium } from "./chromium.mjs";

const [pageUrl, listFile, outDir] = process.argv.slice(2);
const scripts = readFileSync(listFile, "utf8").split("\n").filter((l) => l.trim()).map((l) => l.trim().split(/\s+/));
const browser = await launchChromium();
let failed = 0;
try {
  for (const [name, scriptUrl, query = ""] of scripts) {
    const page = await browser.newPage();
    const log = [];
    page.on("console", (m) => log.push(`[console ${m.type()}] ${m.text()}`));
    page.on("pageerror", (e) => log.push(`[pageerror] ${e}`));
    const url = `${pageUrl}?script=${encodeURIComponent(scriptUrl)}${query ? "&" + query : ""}`;
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => document.title === "done", { timeout: 300000, polling: 200 });
    const result = await page.evaluate(() => {
      const pre = document.getElementById("dump");
      return { dump: pre.textContent, status: pre.dataset.status, ms: pre.dataset.ms,
               log: document.getElementById("log").textContent, message: document.getElementById("message").textContent };
    });
    await page.close();
    writeFileSync(`${outDir}/${name}-page.json`, result.dump);
    writeFileSync(`${outDir}/${name}-page.log`, result.log + "\n" + log.join("\n") + "\n");
    writeFileSync(`${outDir}/${name}-page.status`, `${result.status}\n`);
    if (!result.dump) {
      ++failed;
      console.log(`${name}: no dump (status ${result.status}; the page says: ${result.message})`);
    } else {
      console.log(`${name}: status ${result.status}, ${Number(result.ms).toFixed(0)} ms in main, ${result.dump.length} bytes of dump`);
    }
  }
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);

// A purchase and the page closed at once: node purchase_close.mjs PAGE_URL STORE.sqlite3 OUT_PREFIX
// Puts STORE.sqlite3 (coins enough for the second climber) into the page's IndexedDB folder, opens the
// game, taps the second climber's cell of the shop (150 coins), lets the game run the frame that buys
// it and closes the page at once. A new page then reads the store back into OUT_PREFIX-store.sqlite3:
// bought whole or not at all, never coins without the climber or the climber without its price.
// SETTLE_MS (4th argument) waits that long before closing, for a run where the purchase must be kept.
import { readFileSync, writeFileSync } from "node:fs";
import { launchChromium } from "./chromium.mjs";

const [pageUrl, storeFile, outPrefix, settleMs = "0"] = process.argv.slice(2);
const browser = await launchChromium();
const open = async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(pageUrl + "?lockstep", { waitUntil: "load" });
  await page.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 60000 });
  return page;
};
const runTo = async (page, frame) => {
  await page.evaluate((f) => { Module.holdfastRunTo = f; }, frame);
  await page.waitForFunction((f) => (Module.holdfastFrame || 0) >= f, { polling: "raf", timeout: 60000 }, frame);
};
try {
  // The folder is IDBFS's database "/save": one record per file, keyed by its path.
  let page = await open();
  await runTo(page, 2);
  await page.close();
  const blank = await browser.newPage();
  await blank.goto(pageUrl + "remote-config.json");
  const bytes = [...readFileSync(storeFile)];
  await blank.evaluate((data) => new Promise((done, fail) => {
    const request = indexedDB.open("/save");
    request.onerror = () => fail(request.error);
    request.onsuccess = () => {
      const tx = request.result.transaction(["FILE_DATA"], "readwrite");
      tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array(data) },
                                      "/save/progress.sqlite3");
      tx.oncomplete = () => done();
      tx.onerror = () => fail(tx.error);
    };
  }), bytes);
  await blank.close();

  page = await open();
  await runTo(page, 10);
  const cdp = await page.createCDPSession();
  const tap = { x: 180, y: 532, id: 0 };
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [tap] });
  await runTo(page, 12);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await runTo(page, 14);
  if (Number(settleMs) > 0) {
    await new Promise((r) => setTimeout(r, Number(settleMs)));
    await page.evaluate(() => { Module.holdfastDrawNext = true; });
    await page.waitForFunction(() => !Module.holdfastDrawNext, { polling: "raf", timeout: 60000 });
    await page.screenshot({ path: `${outPrefix}-bought.png` });
  }
  await page.close({ runBeforeUnload: false });

  page = await open();
  const saved = await page.evaluate(() => {
    const data = FS.readFile("/save/progress.sqlite3");
    let text = "";
    for (const b of data) text += String.fromCharCode(b);
    return btoa(text);
  });
  writeFileSync(`${outPrefix}-store.sqlite3`, Buffer.from(saved, "base64"));
  console.log(`wrote ${outPrefix}-store.sqlite3`);
} finally {
  await browser.close();
}

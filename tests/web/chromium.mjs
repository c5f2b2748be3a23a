// How every browser check opens Debian's chromium: headless, WebGL 2 drawn by SwiftShader, no sandbox
// (CI runs as root). CHROMIUM names another binary.
import puppeteer from "puppeteer-core";

export function launchChromium(extraArgs = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox", ...extraArgs],
  });
}

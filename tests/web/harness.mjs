// The browser test's tools: the site's own server on a free localhost port,
// Debian's Chromium with software WebGL 2, a phone-sized page, the game's state as the page
// reports it (window.eggState), and taps and drags by touch at the positions it gives.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveSite } from '../../app/web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '..', '..');
export const siteDir = path.resolve(process.env.EGG_WEB_SITE || path.join(repo, 'build', 'web', 'site'));
export const screenshotDir = path.resolve(process.env.EGG_WEB_SCREENSHOTS || path.join(repo, 'build', 'web', 'screenshots'));

// A phone held upright: 390 × 844 CSS pixels at 3 device pixels each, with touch.
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Serves `folder` on 127.0.0.1 at a port the system picks, with the server `make serve`
// runs (app/web/serve.mjs: precompressed files, cache headers). Resolves to { url, close }.
export async function serve(folder = siteDir) {
  return serveSite(folder);
}

// Debian's Chromium: $CHROMIUM, else `chromium` on the PATH. Never a downloaded browser.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('Chromium not found: run scripts/install-deps browser, or set CHROMIUM');
  }
}

// Headless, with WebGL 2 drawn by SwiftShader (no GPU here), in a fresh empty profile that
// Playwright makes for each launch, and with nothing that talks to the network.
const browserArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-default-apps', '--mute-audio'];

export function launch() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: browserArgs });
}

// For a test file: serves the site and starts the browser before its first test, hands both
// to `use`, and closes them after its last test.
export function siteAndBrowserForFile(use) {
  let site;
  let browser;
  before(async () => {
    site = await serve();
    browser = await launch();
    use(site, browser);
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });
}

// A phone page in a browser of its own with an ordinary (not off-the-record) profile in a new
// temporary folder: what installing needs (Chromium installs nothing from an incognito
// window). Resolves to { context, page, close }; close() also removes the profile.
export async function openInstallablePhone() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'egg-web-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args: browserArgs, ...phone, acceptDownloads: true,
  });
  const page = context.pages()[0] || await context.newPage();
  page.lines = [];
  page.on('console', (message) => page.lines.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => page.lines.push(`pageerror: ${error.message}`));
  return {
    context,
    page,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page of a new phone context, its console lines kept (page.lines) for failure messages.
export async function openPhone(browser, options = {}) {
  const context = await browser.newContext({ ...phone, acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.lines = [];
  page.on('console', (message) => page.lines.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => page.lines.push(`pageerror: ${error.message}`));
  return { context, page };
}

// Loads the game and waits for its first frame.
export async function load(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.eggFirstFrameMs > 0 || window.eggError, null, { timeout: 120000 });
  const error = await page.evaluate(() => window.eggError);
  if (error) throw new Error(`the page says: ${error}\n${page.lines.join('\n')}`);
  // The loading screen fades out over the first frames; screenshots come after it.
  await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display === 'none', null,
    { timeout: 30000 });
}

export async function state(page) {
  return JSON.parse(await page.evaluate(() => window.eggState()));
}

// Polls the state until `done(state)` holds; fails after `seconds` (a guard against a
// game that is stuck, not a speed check) with the last state's log.
export async function waitFor(page, done, what, seconds = 90) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  for (;;) {
    last = await state(page);
    if (done(last)) return last;
    if (Date.now() > end) {
      throw new Error(`${what} did not happen within ${seconds} s; last log lines:\n${(last.log || []).join('\n')}`);
    }
    await page.waitForTimeout(50);
  }
}

export async function tap(page, at, what = 'a target') {
  if (!at) throw new Error(`cannot tap ${what}: it is not on screen`);
  await page.touchscreen.tap(at.x, at.y);
}

// A finger put down at `from`, moved through `points` one animation frame or more apart,
// and lifted, as touch events of the page (Chromium's own touch input).
export class Finger {
  constructor(page) {
    this.page = page;
  }

  async down(at) {
    this.session = await this.page.context().newCDPSession(this.page);
    await this.session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y }] });
  }

  async move(at) {
    await this.session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: at.x, y: at.y }] });
  }

  async up() {
    await this.session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await this.session.detach();
    this.session = null;
  }
}

export async function screenshot(page, name) {
  fs.mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: path.join(screenshotDir, `${name}.png`) });
}

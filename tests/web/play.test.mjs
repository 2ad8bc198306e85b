// The web build played in headless Chromium on a phone-sized page, by touch only: level 1 to
// level 2 with the network off after one visit (the files came brotli-compressed, the page
// is installable, the service worker serves it), the loading screen on a slow network,
// progress and settings kept in localStorage across reloads, damaged or refused storage, a
// landscape window, and the pause while the tab is hidden. Every step saves
// a screenshot under build/web/screenshots/.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Finger, load, openInstallablePhone, openPhone, screenshot, siteAndBrowserForFile, state, tap, waitFor } from './harness.mjs';

let site;
let browser;

siteAndBrowserForFile((served, started) => {
  site = served;
  browser = started;
});

// Records the pulses the game asks navigator.vibrate for (the real one does nothing here).
function recordVibrations() {
  window.eggPulses = [];
  const real = navigator.vibrate ? navigator.vibrate.bind(navigator) : null;
  navigator.vibrate = (ms) => {
    window.eggPulses.push(ms);
    return real ? real(ms) : true;
  };
}

function storedPreferences(page) {
  return page.evaluate(() => localStorage.getItem('egg-boutique-preferences'));
}

// The colouring step, as a player who matches the picture: one dip for a one-colour egg;
// for two colours a dip, the mold over that half, then the other colour.
async function colour(page) {
  let s = await waitFor(page, (x) => x.steps?.coloring?.playing, 'the colouring step taking taps');
  const dip = async (material) => {
    const before = await waitFor(page, (x) => x.steps.coloring.playing, 'the colouring step taking taps');
    const pot = before.pots.find((p) => p.material === material);
    assert.ok(pot, `a pot holds ${material}`);
    await tap(page, pot.at, `the ${material} pot`);
    await waitFor(page, (x) => !x.steps.coloring.playing, `the dip into ${material} starting`);
    await waitFor(page, (x) => x.steps.coloring.playing, `the dip into ${material} ending`);
  };
  const { upper, lower } = s.target;
  if (upper === lower) {
    await dip(upper);
  } else {
    const half = s.molds.bottom || !s.molds.upper ? 'bottom' : 'upper';
    const first = half === 'bottom' ? lower : upper;
    const second = half === 'bottom' ? upper : lower;
    await dip(first);
    s = await waitFor(page, (x) => x.steps.coloring.playing && x.steps.coloring.standGone && x.molds[half],
      'the mold set arriving');
    await tap(page, s.molds[half], `the ${half} mold`);
    await waitFor(page, (x) => !x.steps.coloring.playing, 'the mold moving');
    await waitFor(page, (x) => x.steps.coloring.playing, 'the mold arriving');
    await dip(second);
  }
  s = await waitFor(page, (x) => x.next, 'the Next button after colouring');
  assert.equal(s.egg.upper, upper);
  assert.equal(s.egg.lower, lower);
  await screenshot(page, '02-coloured');
  await tap(page, s.next, 'Next');
}

// The spray step: a tap closes the covers, then the finger sweeps over the egg until the
// Next button returns.
async function spray(page) {
  let s = await waitFor(page, (x) => x.steps.spray.playing && x.steps.spray.coverResting && x.steps.spray.cover,
    'the cover group coming to rest');
  await tap(page, s.steps.spray.cover, 'the cover group');
  // The egg is still rising to the spray place when the step takes the finger: aim where it
  // comes to rest.
  s = await waitFor(page, (x) => x.steps.spray.covered && x.steps.spray.playing &&
    x.framing.objects.some((o) => o.name === 'covered egg'), 'the covered egg at rest');
  const centre = s.egg.at;
  const finger = new Finger(page);
  await finger.down(centre);
  let shown = false;
  for (let i = 0; i < 4000 && !shown; ++i) {
    const t = i * 0.12;
    await finger.move({ x: centre.x + 40 * Math.sin(t), y: centre.y + 70 * Math.sin(0.37 * t) });
    await page.waitForTimeout(16);
    if (i % 10 === 0) shown = !!(await state(page)).next;
  }
  await screenshot(page, '03-sprayed');
  await finger.up();
  s = await waitFor(page, (x) => x.next, 'the Next button after spraying');
  assert.ok(s.steps.spray.paintSeconds >= s.steps.spray.paintNeeded, 'the covers got all the paint they need');
  await tap(page, s.next, 'Next');
}

// The decoration step: a tap while the sweeping decoration is over the egg; a miss is
// tried again on a later pass.
async function decorate(page) {
  const sweeping = await waitFor(page, (x) => x.steps.decoration.playing, 'the decoration sweeping');
  // Any tap counts once the decoration is over the egg; the middle of the screen is clear.
  const centre = { x: sweeping.page.cssWidth / 2, y: sweeping.page.cssHeight / 2 };
  const end = Date.now() + 90000;
  for (;;) {
    const s = await state(page);
    if (!s.steps.decoration.playing) break;
    if (Date.now() > end) throw new Error('the decoration was not placed in 90 s');
    if (s.steps.decoration.over) await tap(page, centre, 'the screen');
    else await page.waitForTimeout(5);
  }
  const s = await waitFor(page, (x) => x.next, 'the Next button after the decoration');
  await screenshot(page, '04-decorated');
  await tap(page, s.next, 'Next');
}

// The width and height a PNG's header gives.
function pngSize(bytes) {
  assert.deepEqual([...bytes.subarray(1, 4)], [0x50, 0x4e, 0x47], 'a PNG file');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// The first visit as a phone makes it: every file comes compressed from the site's server,
// the page meets Chromium's install criteria, and the service worker takes over the page.
async function firstVisit(page) {
  const answers = [];
  const record = (response) => answers.push(response);
  page.on('response', record);
  await load(page, site.url);
  page.off('response', record);
  const byEnd = (ending) => answers.find((r) => new URL(r.url()).pathname.endsWith(ending));
  for (const ending of ['.wasm', '.js', '/']) {
    const answer = byEnd(ending);
    assert.ok(answer, `the page fetched its ${ending} file`);
    assert.equal((await answer.allHeaders())['content-encoding'], 'br', `${answer.url()} came brotli-compressed`);
  }
  assert.match(byEnd('.wasm').headers()['cache-control'], /max-age=31536000/, 'the hashed module is kept a year');
  assert.equal(byEnd('/').headers()['cache-control'], 'no-cache', 'the page is revalidated');

  const cdp = await page.context().newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'Chromium would install the page');
  const { url: manifestUrl, errors, data } = await cdp.send('Page.getAppManifest');
  await cdp.detach();
  assert.deepEqual(errors, [], 'the manifest parses');
  const manifest = JSON.parse(data);
  assert.deepEqual([manifest.name, manifest.short_name, manifest.orientation, manifest.theme_color, manifest.background_color],
    ['Egg Boutique', 'Egg Boutique', 'portrait', '#f7d6e0', '#f7d6e0']);
  for (const side of [192, 512]) {
    const icons = manifest.icons.filter((icon) => icon.sizes === `${side}x${side}`);
    assert.deepEqual(icons.map((icon) => icon.purpose).sort(), ['any', 'maskable'], `the ${side} px icon, maskable too`);
    const bytes = Buffer.from(await (await page.request.get(new URL(icons[0].src, manifestUrl).href)).body());
    assert.deepEqual(pngSize(bytes), [side, side], `the ${side} px icon's picture`);
  }

  // The spoken thank-yous come after the first frame, compressed and kept a year, and the
  // customers speak them from then on.
  const voices = byEnd('.bin');
  assert.match(voices?.url() ?? '', /\/egg-boutique-voices\.[0-9a-f]{10}\.bin$/, 'the page fetched the voices');
  assert.equal((await voices.allHeaders())['content-encoding'], 'br', 'the voices came brotli-compressed');
  assert.match(voices.headers()['cache-control'], /max-age=31536000/, 'the voices are kept a year');
  const drawn = await page.evaluate(() => performance.timeOrigin + window.eggFirstFrameMs);
  assert.ok(voices.request().timing().startTime >= drawn - 5, 'the voices were asked for after the first frame');
  const s = await waitFor(page, (x) => x.audio.voices === 'spoken', 'the spoken thank-yous arriving');
  assert.equal(s.log.filter((line) => line.startsWith('sounds: the spoken thank-yous arrived')).length, 1);

  // The service worker is registered once the game runs, and controls the page once it has
  // the version's files.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });
}

describe('the web build on a phone', () => {
  test('after one visit, plays level 1 to level 2 offline by touch, shares the picture, and keeps progress after a reload', async () => {
    const { context, page, close } = await openInstallablePhone();
    await context.addInitScript(recordVibrations);
    try {
      await firstVisit(page);
      // No network from here on: the game comes from the service worker's cache.
      await context.setOffline(true);
      const offlineAnswers = [];
      page.on('response', (response) => offlineAnswers.push(response));
      await load(page, site.url);
      assert.ok(offlineAnswers.length >= 3, 'the page, script and module were answered');
      let s = await waitFor(page, (x) => x.audio.voices === 'spoken', 'the spoken thank-yous arriving offline');
      assert.ok(offlineAnswers.some((answer) => answer.url().endsWith('.bin')), 'the voices were answered');
      for (const answer of offlineAnswers) {
        assert.ok(answer.fromServiceWorker(), `${answer.url()} came from the service worker`);
      }
      s = await state(page);
      await screenshot(page, '01-loaded');
      // The canvas fills the phone's screen, one drawing-buffer pixel per device pixel.
      assert.deepEqual([s.page.cssWidth, s.page.cssHeight, s.page.width, s.page.height], [390, 844, 1170, 2532]);
      assert.equal(s.level, 1);
      assert.equal(s.hud.level, 'LEVEL 1');
      // Nothing sounds and nothing vibrates before the player touches the page.
      assert.equal(s.audio.context, 'suspended');
      assert.deepEqual(await page.evaluate(() => window.eggPulses), []);
      const coinsBefore = s.coins;

      await colour(page);
      s = await state(page);
      assert.equal(s.audio.unlocked, true, 'the first touch unlocked the sound');
      assert.equal(s.audio.context, 'running');
      assert.ok((await page.evaluate(() => window.eggPulses)).length > 0, 'the taps on the pot vibrated');
      await spray(page);
      await decorate(page);

      s = await waitFor(page, (x) => x.buttons.NextLevelButton && x.buttons.ShareButton, 'the win panel', 120);
      await screenshot(page, '05-win-panel');
      // Sharing from the win panel: this Chromium cannot share files, so the picture downloads.
      const download = page.waitForEvent('download', { timeout: 60000 });
      await tap(page, s.buttons.ShareButton, 'the share button');
      const file = await download;
      assert.equal(file.suggestedFilename(), 'shared img.png');
      const stream = await file.createReadStream();
      const chunks = [];
      for await (const chunk of stream) chunks.push(chunk);
      const png = Buffer.concat(chunks);
      assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'the file is a PNG');

      // A phone's browser shares the file itself: the PNG goes to navigator.share, and the
      // player closing the sheet reads as "Cancelled".
      for (const [outcome, result] of [['share', 'Completed, selected app: web-share'], ['abort', 'Cancelled, selected app: ']]) {
        await page.evaluate((how) => {
          window.eggShared = null;
          navigator.canShare = (data) => Array.isArray(data.files) && data.files.length > 0;
          navigator.share = (data) => {
            window.eggShared = { names: data.files.map((f) => f.name), types: data.files.map((f) => f.type),
              bytes: data.files[0].size, title: data.title, text: data.text };
            return how === 'share' ? Promise.resolve() : Promise.reject(new DOMException('closed', 'AbortError'));
          };
        }, outcome);
        s = await waitFor(page, (x) => x.buttons.ShareButton && x.hud.winPanel, 'the share button back on the win panel');
        await tap(page, s.buttons.ShareButton, 'the share button');
        s = await waitFor(page, (x) => x.log.includes(`Share result: ${result}`), `the share result "${result}"`);
        const shared = await page.evaluate(() => window.eggShared);
        assert.deepEqual([shared.names, shared.types, shared.title], [['shared img.png'], ['image/png'], 'Subject goes here']);
        assert.ok(shared.bytes > 8, 'a picture was shared');
      }

      s = await waitFor(page, (x) => x.buttons.NextLevelButton && x.hud.winPanel, 'the win panel after sharing');
      await tap(page, s.buttons.NextLevelButton, 'the next-level button');
      // The new scene fills its HUD in its first frames; the stored level is read at once.
      s = await waitFor(page, (x) => x.level === 2 && x.hud.level === 'LEVEL 2' && x.hud.inGame, 'level 2 on the HUD', 60);
      await screenshot(page, '06-level-2');
      assert.ok(s.coins > coinsBefore, `coins were earned (${coinsBefore} -> ${s.coins})`);
      assert.deepEqual(s.hud.coins.filter((c) => c !== null), s.hud.coins.map(() => String(s.coins)));
      const coins = s.coins;
      assert.match(await storedPreferences(page), new RegExp(`^egg-boutique-preferences 1\\n(.*\\n)*levelSaveId=2\\n(.*\\n)*end\\n$`));

      await load(page, site.url);
      s = await waitFor(page, (x) => x.game && x.hud.level === 'LEVEL 2', 'the stored level after a reload');
      await screenshot(page, '07-reloaded');
      assert.equal(s.level, 2);
      assert.equal(s.coins, coins);
      assert.deepEqual(s.hud.coins, s.hud.coins.map(() => String(coins)));
    } catch (error) {
      await screenshot(page, 'failed-play').catch(() => {});
      error.message += `\npage console:\n${page.lines.slice(-30).join('\n')}`;
      throw error;
    } finally {
      await close();
    }
  });

  test('the loading screen shows, and its bar moves, before the module has arrived on a slow network', async () => {
    const { context, page } = await openPhone(browser);
    try {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      // About 200 KB a second: the module takes a couple of seconds.
      await cdp.send('Network.emulateNetworkConditions',
        { offline: false, latency: 100, downloadThroughput: 200 * 1024, uploadThroughput: 100 * 1024 });
      await page.goto(site.url, { waitUntil: 'commit' });
      const seen = await page.waitForFunction(() => {
        const bar = document.getElementById('loading');
        const painted = performance.getEntriesByName('first-contentful-paint').length > 0;
        const percent = Number(bar?.getAttribute('aria-valuenow'));
        if (!painted || !(percent > 0)) return null;
        return {
          visible: getComputedStyle(bar).display !== 'none' && getComputedStyle(bar).opacity === '1',
          percent,
          moduleArrived: performance.getEntriesByType('resource').some((e) => e.name.endsWith('.wasm')),
          firstFrame: window.eggFirstFrameMs ?? null,
        };
      }, null, { timeout: 30000, polling: 20 });
      const at = await seen.jsonValue();
      assert.deepEqual([at.visible, at.moduleArrived, at.firstFrame], [true, false, null],
        'the loading screen was painted while the module was still on its way');
      assert.ok(at.percent > 0 && at.percent < 90, `the bar shows the download (${at.percent} %)`);
      await screenshot(page, '00-loading');
      await cdp.detach();
    } finally {
      await context.close();
    }
  });

  test('without its voices (missing or damaged) the game says so once and plays on with chimes', async () => {
    const cases = [
      ['missing', (route) => route.fulfill({ status: 404, body: 'not here' }), /HTTP 404 for egg-boutique-voices/],
      ['damaged', (route) => route.fulfill({ status: 200, contentType: 'application/octet-stream', body: 'egg-voices 1\n9999 Thanks!\nRIFF' }),
        /the pack is damaged: recording 1: 9999 bytes said, 4 left/],
    ];
    for (const [what, answer, reason] of cases) {
      const { context, page } = await openPhone(browser);
      try {
        await context.route(/egg-boutique-voices\.[0-9a-f]{10}\.bin$/, answer);
        await load(page, site.url);
        let s = await waitFor(page, (x) => x.audio.voices === 'failed', `the ${what} voices given up`);
        const lines = s.log.filter((line) => line.includes('spoken thank-yous'));
        assert.equal(lines.length, 1, `one line about the ${what} voices: ${lines.join(' | ')}`);
        assert.match(lines[0], /^warning: sounds: the spoken thank-yous did not load \(.*\); the customers sing chimes instead$/);
        assert.match(lines[0], reason);
        // The game plays on: the colouring step, by touch.
        await colour(page);
        s = await state(page);
        assert.equal(s.audio.voices, 'failed');
        assert.ok(s.page.frames > 0 && !page.lines.some((line) => /Aborted|RuntimeError/.test(line)), 'the module runs on');
      } finally {
        await context.close();
      }
    }
  });

  test('music and vibration turned off in the settings stay off after a reload', async () => {
    const { context, page } = await openPhone(browser);
    await context.addInitScript(recordVibrations);
    try {
      await load(page, site.url);
      let s = await state(page);
      assert.deepEqual([s.settings.music, s.settings.vibration, s.settings.vibrationEnabled], [true, true, true]);
      await tap(page, s.buttons.SettingsButton, 'the settings button');
      s = await waitFor(page, (x) => x.settings.open && x.buttons.MusicToggle && x.buttons.VibrateToggle, 'the settings panel');
      await screenshot(page, '08-settings-open');
      await tap(page, s.buttons.MusicToggle, 'the music toggle');
      s = await waitFor(page, (x) => x.settings.music === false, 'music off');
      await tap(page, s.buttons.VibrateToggle, 'the vibration toggle');
      s = await waitFor(page, (x) => x.settings.vibration === false, 'vibration off');
      assert.equal(s.settings.vibrationEnabled, false);
      assert.equal(s.settings.sound, true, 'the sound effects were left on');
      await screenshot(page, '09-settings-off');
      const stored = await storedPreferences(page);
      assert.match(stored, /\nmusicSId=1\n/);
      assert.match(stored, /\nvibrateSId=1\n/);

      await load(page, site.url);
      s = await waitFor(page, (x) => x.game && x.settings.music === false, 'the stored settings after a reload');
      assert.equal(s.settings.vibration, false);
      assert.equal(s.settings.vibrationEnabled, false);
      assert.equal(s.settings.sound, true);
      // Pulses stay off: a tap on a pot, which vibrates when they are on, asks for none.
      await page.evaluate(() => { window.eggPulses = []; });
      const pot = s.pots.find((p) => p.material === s.target.lower && p.at);
      await tap(page, pot.at, 'a pot');
      await waitFor(page, (x) => x.next, 'the Next button after a dip');
      assert.deepEqual(await page.evaluate(() => window.eggPulses), []);
      await screenshot(page, '10-settings-reloaded');
    } catch (error) {
      await screenshot(page, 'failed-settings').catch(() => {});
      error.message += `\npage console:\n${page.lines.slice(-30).join('\n')}`;
      throw error;
    } finally {
      await context.close();
    }
  });

  test('progress stored in the desktop file\'s format is read as it is', async () => {
    const { context, page } = await openPhone(browser);
    try {
      await load(page, site.url);
      const desktopFile = 'egg-boutique-preferences 1\ncoinSaveId=120\nlevelSaveId=3\nmusicSId=1\nend\n';
      await page.evaluate((text) => localStorage.setItem('egg-boutique-preferences', text), desktopFile);
      await load(page, site.url);
      const s = await waitFor(page, (x) => x.game && x.hud.level === 'LEVEL 3', 'level 3 on the HUD');
      assert.deepEqual([s.level, s.coins, s.settings.music], [3, 120, false]);
      assert.equal(s.warnings, 0, s.log.join('\n'));
    } finally {
      await context.close();
    }
  });

  test('damaged stored preferences are kept under ".bad" and the game starts fresh', async () => {
    const { context, page } = await openPhone(browser);
    try {
      await load(page, site.url);
      const damaged = 'egg-boutique-preferences 1\nlevelSaveId=7\ncoinSaveId=lots\nend\n';
      await page.evaluate((text) => localStorage.setItem('egg-boutique-preferences', text), damaged);
      await load(page, site.url);
      const s = await state(page);
      assert.equal(s.level, 1);
      assert.equal(s.coins, 0);
      assert.equal(await page.evaluate(() => localStorage.getItem('egg-boutique-preferences.bad')), damaged);
      const warnings = s.log.filter((line) => line.startsWith('warning: prefs:'));
      assert.equal(warnings.length, 1, warnings.join('\n'));
      assert.match(warnings[0], /"coinSaveId=lots"|"lots"/);
      assert.match(warnings[0], /damaged text kept as "egg-boutique-preferences.bad"/);
      // Older evidence is never written over: a second damage goes to ".bad.1".
      await page.evaluate(() => localStorage.setItem('egg-boutique-preferences', 'not preferences'));
      await load(page, site.url);
      assert.equal(await page.evaluate(() => localStorage.getItem('egg-boutique-preferences.bad')), damaged);
      assert.equal(await page.evaluate(() => localStorage.getItem('egg-boutique-preferences.bad.1')), 'not preferences');
      await screenshot(page, '11-damaged-preferences');
    } finally {
      await context.close();
    }
  });

  test('a browser that refuses storage still plays, keeping settings in memory', async () => {
    const { context, page } = await openPhone(browser);
    await context.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        configurable: true,
        get() {
          throw new DOMException('The operation is insecure.', 'SecurityError');
        },
      });
    });
    try {
      await load(page, site.url);
      let s = await state(page);
      assert.equal(s.level, 1);
      await tap(page, s.buttons.SettingsButton, 'the settings button');
      s = await waitFor(page, (x) => x.buttons.MusicToggle, 'the settings panel');
      await tap(page, s.buttons.MusicToggle, 'the music toggle');
      s = await waitFor(page, (x) => x.settings.music === false, 'music off, in memory');
      const storageWarnings = s.log.filter((line) => line.startsWith("warning: prefs: the browser's storage cannot be used"));
      assert.equal(storageWarnings.length, 1, s.log.join('\n'));
      await screenshot(page, '12-no-storage');
    } finally {
      await context.close();
    }
  });

  test('in a landscape window the game fills the window and takes taps where it is drawn', async () => {
    const { context, page } = await openPhone(browser, { viewport: { width: 844, height: 390 }, deviceScaleFactor: 2 });
    try {
      await load(page, site.url);
      let s = await state(page);
      const box = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      });
      assert.deepEqual([box.left, box.top, box.width, box.height], [0, 0, 844, 390]);
      assert.deepEqual([s.page.width, s.page.height], [1688, 780]);
      const at = s.buttons.SettingsButton;
      assert.ok(at.x > 0 && at.x < 844 && at.y > 0 && at.y < 390, 'the settings button is on the page');
      await tap(page, at, 'the settings button');
      s = await waitFor(page, (x) => x.settings.open, 'the settings panel opening from a tap where it is drawn');
      await screenshot(page, '13-landscape');
    } finally {
      await context.close();
    }
  });

  test('a WebGL context the browser takes away and gives back is drawn into again', async () => {
    const { context, page } = await openPhone(browser);
    const lose = (how) => page.evaluate((h) => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      window.eggLoseContext = window.eggLoseContext || gl.getExtension('WEBGL_lose_context');
      if (h === 'lose') window.eggLoseContext.loseContext(); else window.eggLoseContext.restoreContext();
    }, how);
    try {
      await load(page, site.url);
      let s = await state(page);
      assert.ok(s.renderer.initialized && s.renderer.drawCalls > 0, 'the game draws');
      await lose('lose');
      s = await waitFor(page, (x) => x.page.contextLost, 'the context loss reaching the game');
      assert.equal(s.renderer.initialized, true);
      await lose('restore');
      s = await waitFor(page, (x) => !x.page.contextLost && x.log.includes('web: the WebGL context is back; drawing again'),
        'the context coming back');
      const frames = s.page.frames;
      s = await waitFor(page, (x) => x.page.frames > frames + 2, 'frames after the context came back');
      assert.ok(s.renderer.initialized && s.renderer.drawCalls > 0, 'the game draws again');
      await screenshot(page, '14-context-restored');
    } finally {
      await context.close();
    }
  });

  test('the page\'s voices start and stop without a click: a loop rises from silence, a restart and a stop fall to it', async () => {
    const { context, page } = await openPhone(browser);
    try {
      await load(page, site.url);
      // The page's own voice code (Module.eggAudioVoices) rendered into an offline context:
      // a loop of one level, restarted at 0.1 s and stopped at 0.2 s as the game asks
      // (12 ms envelopes); the samples come back.
      const mix = await page.evaluate(async () => {
        const rate = 44100;
        const offline = new OfflineAudioContext(1, Math.round(0.3 * rate), rate);
        const clip = offline.createBuffer(1, Math.round(0.05 * rate), rate);
        clip.getChannelData(0).fill(0.2);
        const master = offline.createGain();
        master.connect(offline.destination);
        const audio = { context: offline, master, buffers: { 1: clip }, voices: {}, maxShots: 4 };
        const voices = window.Module.eggAudioVoices;
        const fade = 0.012;
        voices.start(audio, 7, 1, 1, 1, 1, 1, 1, 1, fade, fade);
        offline.suspend(0.1).then(() => {
          voices.start(audio, 7, 1, 1, 1, 1, 1, 1, 1, fade, fade);
          offline.resume();
        });
        offline.suspend(0.2).then(() => {
          voices.stop(audio, 7, 1, fade);
          offline.resume();
        });
        const rendered = await offline.startRendering();
        return Array.from(rendered.getChannelData(0));
      });
      const rate = 44100;
      let largest = Math.abs(mix[0]);
      let at = 0;
      for (let i = 1; i < mix.length; ++i) {
        const step = Math.abs(mix[i] - mix[i - 1]);
        if (step > largest) {
          largest = step;
          at = i;
        }
      }
      assert.ok(largest < 0.2 / 50, `a step of ${largest.toFixed(4)} at ${(at / rate * 1000).toFixed(1)} ms: a click`);
      assert.ok(Math.abs(mix[Math.round(0.05 * rate)] - 0.2) < 0.002, 'the loop at full level once it has risen, lapping on');
      assert.ok(Math.abs(mix[Math.round(0.15 * rate)] - 0.2) < 0.002, 'the restarted loop at full level');
      assert.ok(Math.abs(mix[Math.round(0.25 * rate)]) < 0.001, 'silence once the stop has fallen');
      assert.ok(mix[Math.round(0.003 * rate)] < 0.1, 'the loop rises rather than starting at full level');
    } finally {
      await context.close();
    }
  });

  test('a hidden tab pauses the game and its sound, and the game goes on when shown', async () => {
    const { context, page } = await openPhone(browser);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    try {
      await load(page, site.url);
      let s = await state(page);
      await tap(page, s.buttons.SettingsButton, 'the settings button');  // unlocks the sound
      await waitFor(page, (x) => x.audio.context === 'running', 'the sound starting');
      await setHidden(true);
      s = await waitFor(page, (x) => x.page.hidden && x.audio.context === 'suspended', 'the pause');
      const frames = s.page.frames;
      const time = s.page.time;
      await page.waitForTimeout(500);
      s = await state(page);
      assert.equal(s.page.frames, frames, 'no frame ran while hidden');
      assert.equal(s.page.time, time, 'game time stood still while hidden');
      await setHidden(false);
      await waitFor(page, (x) => !x.page.hidden && x.page.frames > frames && x.page.time > time &&
        x.audio.context === 'running', 'the game going on');
    } finally {
      await context.close();
    }
  });
});

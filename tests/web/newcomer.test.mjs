// The web build as a first-time player meets it, by touch: every step of level 1 framed at
// five screen shapes (its objects inside the view, no HUD element nor the banner's strip over
// them), levels 1 to 3 played by following the hint hand and the reference picture to 100 %,
// and the level panel opened and closed from both places with no tap reaching the game.
// Screenshots of every step at every size go to build/web/screenshots/framing/.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Finger, load, openPhone, screenshot, siteAndBrowserForFile, state, tap, waitFor } from './harness.mjs';

let site;
let browser;

siteAndBrowserForFile((served, started) => {
  site = served;
  browser = started;
});

const sizes = [
  { width: 360, height: 800 }, { width: 390, height: 844 }, { width: 1080, height: 1920 },
  { width: 768, height: 1024 }, { width: 844, height: 390 },
];

const name = (size) => `${size.width}x${size.height}`;

function overlaps(a, b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The moment's objects inside the page's view and clear of every HUD element.
function expectFramed(s, moment, size) {
  const where = `${name(size)} ${moment}`;
  const { objects, hud } = s.framing;
  assert.ok(objects.length > 0, `${where}: the moment's objects are reported`);
  for (const o of objects) {
    const b = o.box;
    assert.ok(b.x >= -0.5 && b.y >= -0.5 && b.x + b.w <= size.width + 0.5 && b.y + b.h <= size.height + 0.5,
      `${where}: ${o.name} ${JSON.stringify(b)} leaves the view`);
    for (const e of hud) {
      assert.ok(!overlaps(b, e.box), `${where}: ${e.name} ${JSON.stringify(e.box)} covers ${o.name} ${JSON.stringify(b)}`);
    }
  }
}

// At a moment that holds still, every screen shape in turn: the page resized, the game laid
// out again, the framing checked and a screenshot kept; the page ends at `home`.
async function everySize(page, moment, home, ready = () => true) {
  for (const size of [...sizes, home]) {
    await page.setViewportSize(size);
    const s = await waitFor(page, (x) => x.page.cssWidth === size.width && x.page.cssHeight === size.height &&
      x.framing.objects.length > 0 && ready(x), `${moment} laid out at ${name(size)}`);
    if (size === home) return s;
    await page.waitForTimeout(100);  // a frame drawn at the new size
    expectFramed(await state(page), moment, size);
    await screenshot(page, `framing/${name(size)}/${moment}`);
  }
  return null;
}

// The pot whose paint looks nearest to `rgb` by hue.
function nearestPot(pots, rgb) {
  const chroma = (c) => { const s = Math.max(c[0] + c[1] + c[2], 1e-3); return c.map((v) => v / s); };
  const want = chroma(rgb);
  let best = null;
  let bestDistance = Infinity;
  for (const pot of pots) {
    if (!pot.color || !pot.at) continue;
    const have = chroma(pot.color);
    const d = Math.hypot(have[0] - want[0], have[1] - want[1], have[2] - want[2]) +
      0.2 * Math.abs(pot.color[0] + pot.color[1] + pot.color[2] - rgb[0] - rgb[1] - rgb[2]) / 3;
    if (d < bestDistance) {
      bestDistance = d;
      best = pot;
    }
  }
  return best;
}

// Follows a shown hand: watched for a moment, a hand that moves is swept after with the
// finger down between the ends it reached until Next comes up; one that stays is tapped.
async function followHand(page, first) {
  let left = first.hand.at.x;
  let right = left;
  let y = first.hand.at.y;
  let last = first.hand.at;
  const start = Date.now();
  while (Date.now() - start < 2300) {
    const s = await state(page);
    if (s.hand.shown) {
      left = Math.min(left, s.hand.at.x);
      right = Math.max(right, s.hand.at.x);
      y = s.hand.at.y;
      last = s.hand.at;
    }
    if (Date.now() - start > 1000 && right - left < 4) break;
    await page.waitForTimeout(30);
  }
  if (right - left < 4) {
    await tap(page, last, 'where the hand is');
    // The step takes the tap and the hand goes (or moves on) once the move is made.
    const tapped = Date.now();
    while (Date.now() - tapped < 2000) {
      const s = await state(page);
      if (!s.hand.shown || Math.hypot(s.hand.at.x - last.x, s.hand.at.y - last.y) > 20) break;
      await page.waitForTimeout(50);
    }
    return 'tap';
  }
  const finger = new Finger(page);
  await finger.down({ x: right, y });
  const begun = Date.now();
  for (let i = 0; ; ++i) {
    const t = (Date.now() - begun) / 1000;  // one pass each way per second, as the hand
    const phase = t % 2;
    const x = phase < 1 ? right + (left - right) * phase : left + (right - left) * (phase - 1);
    await finger.move({ x, y });
    await page.waitForTimeout(16);
    if (i % 8 === 0 && (await state(page)).next) break;
    if (t > 60) throw new Error('sweeping as the hand showed never brought Next up');
  }
  await finger.up();
  return 'sweep';
}

// After every third level a full-screen ad may come up over the win panel and hold the
// finger: a newcomer waits for its close button and closes it, then goes on.
async function closeAnyFullScreenAd(page) {
  const end = Date.now() + 3000;
  let s = await state(page);
  while (!s.ad.showing && Date.now() < end) {
    await page.waitForTimeout(100);
    s = await state(page);
  }
  if (!s.ad.showing) return;
  s = await waitFor(page, (x) => !x.ad.showing || x.ad.close, 'the ad\'s close button');
  if (s.ad.showing) await tap(page, s.ad.close, 'the ad\'s close button');
  await waitFor(page, (x) => !x.ad.showing, 'the ad closing');
}

// One level as a newcomer plays it: the hand where it shows; no hand while colouring, the
// open half dipped into the colour the picture shows there, and Next once the egg looks like
// the picture; the decoration tapped while it is over the egg, as the prompt says.
async function playAsNewcomer(page, level) {
  const done = [];
  const end = Date.now() + 150000;
  for (;;) {
    if (Date.now() > end) throw new Error(`level ${level} not finished; the newcomer did ${done.join(', ')}`);
    const s = await state(page);
    if (s.hud.winPanel) {
      const result = await waitFor(page, (x) => x.buttons.NextLevelButton, 'the win panel\'s buttons');
      return { s: result, done };
    }
    const colouring = s.stage === 'coloringEgg';
    if (s.stage === 'decorations4' && s.steps.decoration.playing) {
      if (s.steps.decoration.over) {
        await tap(page, s.hand.shown ? s.hand.at : { x: s.page.cssWidth / 2, y: s.page.cssHeight / 2 }, 'the decoration');
        done.push('decoration');
      }
      continue;
    }
    if (s.hand.shown) {
      done.push(`hand ${await followHand(page, s)}`);
      continue;
    }
    if (s.stage === 'spray' && s.steps.spray.covered && s.steps.spray.playing && !s.next) {
      // No hand once the egg is at rest under its covers: the prompt says to spray over the
      // egg, so to and fro across it (where it is now) until Next comes up.
      if (!s.framing.objects.some((o) => o.name === 'covered egg')) {
        await page.waitForTimeout(50);
        continue;
      }
      await page.waitForTimeout(1500);  // the hand may be about to show
      if ((await state(page)).hand.shown) continue;
      const finger = new Finger(page);
      let at = (await state(page)).egg.at;
      await finger.down(at);
      const begun = Date.now();
      for (let i = 0; Date.now() - begun < 30000; ++i) {
        await finger.move({ x: at.x + 30 * Math.sin(i * 0.3), y: at.y });
        await page.waitForTimeout(16);
        if (i % 8 === 0) {
          const now = await state(page);
          if (now.next) break;
          if (now.egg.at) at = now.egg.at;
        }
      }
      await finger.up();
      done.push('spray');
      continue;
    }
    if (colouring && s.picture) {
      const upperPot = nearestPot(s.pots, s.picture.upper);
      const lowerPot = nearestPot(s.pots, s.picture.lower);
      const upperRight = upperPot && upperPot.material === s.egg.upper;
      const lowerRight = lowerPot && lowerPot.material === s.egg.lower;
      if (s.steps.coloring.playing && s.steps.coloring.standGone && s.egg.upperCovered !== s.egg.lowerCovered) {
        const lowerOpen = s.egg.upperCovered;
        const pot = lowerOpen ? lowerPot : upperPot;
        if (!(lowerOpen ? lowerRight : upperRight) && pot) {
          await tap(page, pot.at, `the ${pot.material} pot`);
          done.push(`dip ${pot.material}`);
          await waitFor(page, (x) => !x.steps.coloring.playing, 'the dip starting');
          continue;
        }
      }
      if (!(upperRight && lowerRight)) {
        await page.waitForTimeout(50);
        continue;
      }
    }
    if (s.next) {
      await tap(page, s.next, 'Next');
      done.push('next');
      await page.waitForTimeout(400);
      continue;
    }
    await page.waitForTimeout(50);
  }
}

// Settings, then LEVELS: the level panel, with the settings closed behind it.
async function openLevelPanel(page, where) {
  let x = await state(page);
  await tap(page, x.buttons.SettingsButton, 'the settings button');
  x = await waitFor(page, (y) => y.buttons.LevelsButton, 'the settings panel');
  await tap(page, x.buttons.LevelsButton, 'LEVELS');
  x = await waitFor(page, (y) => y.levelPanel.open && y.buttons.LevelsCloseButton, `the level panel ${where}`);
  assert.equal(x.settings.open, false, 'the settings close behind the level panel');
  return x;
}

// Over the win panel: the level panel is in front of it, shows the level just finished with
// its egg, and the tap where NEXT is stays on the panel (no coins taken).
async function levelPanelOverTheWinPanel(page) {
  let s = await state(page);
  const next = s.buttons.NextLevelButton;
  const coins = s.coins;
  s = await openLevelPanel(page, 'over the win panel');
  await screenshot(page, 'level-panel-win');
  assert.equal(s.levelPanel.cells[0].state, 'finished');
  assert.ok(s.levelPanel.cells[0].picture, 'a finished level shows its egg');
  assert.equal(s.levelPanel.cells[1].state, 'current');
  await tap(page, next, 'where NEXT is, under the panel');
  await waitFor(page, (x) => !x.levelPanel.open, 'the panel closing');
  await page.waitForTimeout(700);
  s = await state(page);
  assert.ok(s.buttons.NextLevelButton, 'the tap went through to NEXT');
  assert.equal(s.coins, coins);
  assert.equal(s.hud.winPanel, true);
}

describe('the web build for a first-time player', () => {
  test('every step of level 1 is in view and clear of the HUD at five screen shapes', async () => {
    const home = { width: 390, height: 844 };
    const { context, page } = await openPhone(browser, { deviceScaleFactor: 1 });
    try {
      await load(page, site.url);
      let s = await waitFor(page, (x) => x.steps?.coloring?.playing && x.page.time > 2.3, 'the colouring step');
      await everySize(page, '1_colouring', home);
      const { upper, lower } = s.target;
      s = await state(page);
      await tap(page, s.pots.find((p) => p.material === upper).at, `the ${upper} pot`);
      s = await waitFor(page, (x) => x.steps.coloring.playing && x.steps.coloring.standGone &&
        x.framing.objects.some((o) => o.name === 'mold set'), 'the mold set arriving');
      s = await everySize(page, '2_molds', home, (x) => x.framing.objects.some((o) => o.name === 'mold set'));
      await tap(page, s.molds.upper, 'the upper mold');
      await waitFor(page, (x) => x.egg.upperCovered && x.steps.coloring.playing, 'the upper mold on the egg');
      s = await state(page);
      await tap(page, s.pots.find((p) => p.material === lower).at, `the ${lower} pot`);
      s = await waitFor(page, (x) => x.next && x.steps.coloring.playing && x.egg.lower === lower, 'the second dip');
      await tap(page, s.next, 'Next');
      s = await waitFor(page, (x) => x.steps.spray.playing && x.steps.spray.coverResting && x.framing.objects.length > 0,
        'the cover group beside the egg');
      s = await everySize(page, '3_cover_waiting', home);
      await tap(page, s.steps.spray.cover, 'the cover group');
      await waitFor(page, (x) => x.steps.spray.covered && x.steps.spray.playing && x.framing.objects.length > 0,
        'the covered egg at rest');
      s = await everySize(page, '4_covered', home);
      // Spraying, at the phone's own size: the gun in view beside the finger.
      const centre = s.egg.at;
      const finger = new Finger(page);
      await finger.down(centre);
      for (let i = 0; i < 4000; ++i) {
        const t = i * 0.12;
        await finger.move({ x: centre.x + 30 * Math.sin(t), y: centre.y + 30 * Math.sin(0.37 * t) });
        await page.waitForTimeout(16);
        if (i === 12) {
          const mid = await state(page);
          expectFramed(mid, '5_spraying', home);
          assert.ok(mid.framing.objects.some((o) => o.name === 'spray gun'), 'the gun is in view');
          await screenshot(page, `framing/${name(home)}/5_spraying`);
        }
        if (i % 10 === 0 && (await state(page)).next) break;
      }
      await finger.up();
      s = await waitFor(page, (x) => x.next, 'Next after the spray');
      await tap(page, s.next, 'Next');
      await waitFor(page, (x) => x.steps.decoration.playing && x.framing.objects.length > 0, 'the decoration sweeping');
      s = await everySize(page, '6_decoration', home, (x) => x.steps.decoration.playing);
      for (;;) {
        s = await state(page);
        if (!s.steps.decoration.playing) break;
        if (s.steps.decoration.over) await tap(page, { x: home.width / 2, y: home.height / 2 }, 'the screen');
        else await page.waitForTimeout(5);
      }
      s = await waitFor(page, (x) => x.next, 'Next after the decoration');
      await tap(page, s.next, 'Next');
      // The egg in the customer's hand, and then the win panel over the lower part.
      await waitFor(page, (x) => x.hud.winPanel && x.framing.objects.some((o) => o.name === 'customer'), 'the win panel');
      await page.waitForTimeout(2000);
      for (const size of sizes) {
        await page.setViewportSize(size);
        s = await waitFor(page, (x) => x.page.cssWidth === size.width && x.page.cssHeight === size.height,
          `the win panel laid out at ${name(size)}`);
        await page.waitForTimeout(100);
        s = await state(page);
        expectFramed(s, '7_finale', size);
        const customer = s.framing.objects.find((o) => o.name === 'customer').box;
        const head = { x: customer.x, y: customer.y, w: customer.w, h: customer.h * 0.3 };
        assert.ok(s.winPanelBox && !overlaps(s.winPanelBox, head),
          `${name(size)}: the win panel ${JSON.stringify(s.winPanelBox)} covers the customer's head ${JSON.stringify(head)}`);
        await screenshot(page, `framing/${name(size)}/8_win_panel`);
      }
    } catch (error) {
      await screenshot(page, 'failed-framing').catch(() => {});
      error.message += `\npage console:\n${page.lines.slice(-30).join('\n')}`;
      throw error;
    } finally {
      await context.close();
    }
  });

  test('levels 1 to 3 played by following the hand and the picture each end at 100 %', async () => {
    // A phone by touch, drawn at one device pixel per CSS pixel so that three levels in the
    // software renderer take minutes, not a quarter of an hour.
    const { context, page } = await openPhone(browser, { deviceScaleFactor: 1 });
    try {
      await load(page, site.url);
      for (let level = 1; level <= 3; ++level) {
        await waitFor(page, (x) => x.game && x.level === level && x.steps?.coloring?.playing, `level ${level}`);
        const { s, done } = await playAsNewcomer(page, level);
        const percent = await waitFor(page, (x) => x.winPercent !== undefined && x.winPercent !== null, 'the percentage');
        assert.equal(percent.winPercent, 100, `level ${level} (${s.variation}) came out ${s.egg.upper} over ` +
          `${s.egg.lower} after ${done.join(', ')}`);
        await screenshot(page, `newcomer-level-${level}`);
        if (level === 1) await levelPanelOverTheWinPanel(page);
        await closeAnyFullScreenAd(page);
        await tap(page, (await state(page)).buttons.NextLevelButton, 'the win panel\'s NEXT');
        await waitFor(page, (x) => x.game && x.level === level + 1 && !x.hud.winPanel, `level ${level + 1} loading`);
      }
    } catch (error) {
      await screenshot(page, 'failed-newcomer').catch(() => {});
      error.message += `\npage console:\n${page.lines.slice(-30).join('\n')}`;
      throw error;
    } finally {
      await context.close();
    }
  });

  test('the level panel opens from the settings during play, and keeps its taps from the game', async () => {
    const { context, page } = await openPhone(browser, { deviceScaleFactor: 1 });
    try {
      await load(page, site.url);
      let s = await waitFor(page, (x) => x.steps?.coloring?.playing && x.page.time > 2.3, 'the colouring step');
      s = await openLevelPanel(page, 'during play');
      await screenshot(page, 'level-panel-play');
      assert.equal(s.levelPanel.cells[0].state, 'current');
      assert.equal(s.levelPanel.cells[1].state, 'locked');
      // A tap on the card where a pot lies behind it: no dip.
      const card = s.levelPanel.card;
      const behind = s.pots.find((p) => p.at && p.at.x > card.x && p.at.x < card.x + card.w &&
        p.at.y > card.y && p.at.y < card.y + card.h &&
        !s.levelPanel.cells.some((c) => c.state === 'current' && Math.hypot(c.at.x - p.at.x, c.at.y - p.at.y) < 60));
      assert.ok(behind, 'a pot lies behind the card');
      await tap(page, behind.at, 'the card over a pot');
      await page.waitForTimeout(700);
      s = await state(page);
      assert.ok(s.levelPanel.open, 'a tap on the card keeps the panel open');
      assert.ok(s.steps.coloring.playing && !s.steps.coloring.standGone, 'the tap on the panel reached the pot');
      await tap(page, s.buttons.LevelsCloseButton, 'the close button');
      s = await waitFor(page, (x) => !x.levelPanel.open, 'the panel closing by its button');
      // A tap beside the card closes it and is not a tap on the game.
      s = await openLevelPanel(page, 'again');
      await tap(page, { x: 6, y: s.page.cssHeight / 2 }, 'beside the card');
      s = await waitFor(page, (x) => !x.levelPanel.open, 'the panel closing by a tap beside it');
      await page.waitForTimeout(700);
      s = await state(page);
      assert.ok(s.steps.coloring.playing && !s.steps.coloring.standGone, 'the tap that closed the panel reached the game');
      assert.equal(s.level, 1);

    } catch (error) {
      await screenshot(page, 'failed-level-panel').catch(() => {});
      error.message += `\npage console:\n${page.lines.slice(-30).join('\n')}`;
      throw error;
    } finally {
      await context.close();
    }
  });

  test('the HUD keeps out of the safe-area margins the browser gives', async () => {
    // Headless Chromium has no notch: the page's safe-area probe is given margins instead.
    const read = async (margins) => {
      const { context, page } = await openPhone(browser, { deviceScaleFactor: 1 });
      try {
        if (margins) {
          await context.addInitScript((css) => {
            document.addEventListener('DOMContentLoaded', () => {
              const style = document.createElement('style');
              style.textContent = `#egg-safe-area { padding: ${css} !important; }`;
              document.head.appendChild(style);
            });
          }, margins);
        }
        await load(page, site.url);
        const s = await waitFor(page, (x) => x.buttons?.SettingsButton && x.buttons?.SkipButton, 'the HUD');
        await page.waitForTimeout(300);
        const t = await state(page);
        if (margins) await screenshot(page, 'safe-area');
        return t;
      } finally {
        await context.close();
      }
    };
    const plain = await read(null);
    const inset = await read('44px 0px 34px 0px');
    assert.ok(Math.abs(inset.buttons.SettingsButton.y - plain.buttons.SettingsButton.y - 44) < 1.5,
      `the settings button moved from ${plain.buttons.SettingsButton.y} to ${inset.buttons.SettingsButton.y}`);
    assert.ok(Math.abs(plain.buttons.SkipButton.y - inset.buttons.SkipButton.y - 34) < 1.5,
      `SKIP moved from ${plain.buttons.SkipButton.y} to ${inset.buttons.SkipButton.y}`);
  });
});

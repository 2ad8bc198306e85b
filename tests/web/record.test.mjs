// A session recorded by the page (index.html?record), saved through its Save record button as
// a download, and replayed by the native runner (egg-boutique --headless --replay) to the
// same final state.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { load, openPhone, repo, screenshot, siteAndBrowserForFile, tap, waitFor } from './harness.mjs';

const runner = path.resolve(process.env.EGG_NATIVE_APP || path.join(repo, 'build', 'release', 'app', 'egg-boutique'));

let site;
let browser;

siteAndBrowserForFile((served, started) => {
  site = served;
  browser = started;
});

describe('session record', () => {
  test('a session recorded by the page replays headless to the same state', async (t) => {
    if (!fs.existsSync(runner)) {
      t.skip(`no native runner at ${runner} (make build first, or set EGG_NATIVE_APP)`);
      return;
    }
    const { context, page } = await openPhone(browser);
    await load(page, `${site.url}?record`);
    // Two dips: the first pot, then, once the first dip is over, the second.
    let s = await waitFor(page, (x) => x.steps?.coloring?.playing, 'the colouring step taking taps');
    await tap(page, s.pots[0].at, 'the first pot');
    await waitFor(page, (x) => !x.steps.coloring.playing, 'the first dip starting');
    s = await waitFor(page, (x) => x.steps.coloring.playing, 'the first dip ending');
    await tap(page, s.pots[1].at, 'the second pot');
    await waitFor(page, (x) => !x.steps.coloring.playing, 'the second dip starting');
    await waitFor(page, (x) => x.steps.coloring.playing, 'the second dip ending');
    await screenshot(page, 'record-before-save');

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-record')]);
    assert.equal(download.suggestedFilename(), 'egg-boutique-session.txt');
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'egg-record-'));
    const file = path.join(folder, 'session.txt');
    await download.saveAs(file);
    const text = fs.readFileSync(file, 'utf8');
    assert.match(text, /^egg-boutique session record 1\n/);
    assert.ok((text.match(/\np 1 /g) || []).length >= 2, 'both presses are in the record');
    const end = text.trim().split('\n').pop();
    assert.match(end, /^end [0-9a-f]{16} level 1; coins 0; upper \S+; lower \S+; stage coloringEgg; prefs/);

    // The native runner plays it back: exit status 0 and the same hash.
    const out = execFileSync(runner, ['--headless', '--replay', file], { encoding: 'utf8' });
    assert.match(out, new RegExp(`the state matches after \\d+ frames \\(${end.split(' ')[1]}:`));
    // A record whose taps are changed no longer ends there.
    const lastPress = text.lastIndexOf('\np 1 ');
    fs.writeFileSync(file, text.slice(0, lastPress) + '\np 1 -' + text.slice(lastPress + 5));
    assert.throws(() => execFileSync(runner, ['--headless', '--replay', file], { encoding: 'utf8', stdio: 'pipe' }),
      /the state differs after/);
    fs.rmSync(folder, { recursive: true, force: true });
    await context.close();
  });
});

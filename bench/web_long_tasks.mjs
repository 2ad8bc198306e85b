// The longest main-thread task after the first frame, for the web build in headless Chromium
// on a phone-sized page (390 × 844 at 3×, software WebGL 2): the browser's long-task
// entries (every task over 50 ms) and the longest gap between two animation frames, over the
// first SECONDS after the first frame, while the page draws the reference pictures and warms
// its sounds. Each run is a fresh browser context.
//
//   node bench/web_long_tasks.mjs [RUNS] [SECONDS] [SITE_FOLDER]   (defaults: 5, 3, build/web/site)
//
// Needs tests/web's packages (npm ci --prefix tests/web) and Debian's Chromium.
import path from 'node:path';
import { launch, load, openPhone, serve, siteDir } from '../tests/web/harness.mjs';

const runs = Math.max(1, Number(process.argv[2]) || 5);
const seconds = Math.max(0.5, Number(process.argv[3]) || 3);
const folder = process.argv[4] ? path.resolve(process.argv[4]) : siteDir;
const site = await serve(folder);
const browser = await launch();
const rows = [];
try {
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await openPhone(browser);
    // Watch from the very start: long tasks and the time between animation frames.
    await page.addInitScript(() => {
      window.benchLongTasks = [];
      window.benchFrameGaps = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.benchLongTasks.push({ start: e.startTime, ms: e.duration });
      }).observe({ type: 'longtask', buffered: true });
      let last = -1;
      const tick = (now) => {
        if (last >= 0) window.benchFrameGaps.push({ start: last, ms: now - last });
        last = now;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await load(page, site.url);
    await page.waitForTimeout(seconds * 1000);
    const r = await page.evaluate((s) => {
      const first = window.eggFirstFrameMs;
      const end = first + s * 1000;
      const after = (e) => e.start > first + 1 && e.start < end;
      const tasks = window.benchLongTasks.filter(after);
      const gaps = window.benchFrameGaps.filter(after);
      return {
        first,
        longTasks: tasks.length,
        longestTask: tasks.reduce((m, e) => Math.max(m, e.ms), 0),
        longestGap: gaps.reduce((m, e) => Math.max(m, e.ms), 0),
        frames: gaps.length,
      };
    }, seconds);
    rows.push(r);
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}
const ms = (v) => `${v.toFixed(0).padStart(5)} ms`;
console.log(`run   first frame   tasks over 50 ms   longest task   longest frame gap   frames (in ${seconds} s after the first)`);
rows.forEach((r, i) =>
  console.log(`${String(i + 1).padStart(3)}   ${ms(r.first)}      ${String(r.longTasks).padStart(5)}            ${ms(r.longestTask)}       ${ms(r.longestGap)}        ${r.frames}`));
const sorted = rows.map((r) => r.longestTask).sort((a, b) => a - b);
console.log(`longest task after the first frame: median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms, ` +
  `range ${sorted[0].toFixed(0)}-${sorted[sorted.length - 1].toFixed(0)} ms over ${runs} runs (target: none over 50 ms): ` +
  `${sorted[sorted.length - 1] <= 50 ? 'within' : 'OVER'}`);

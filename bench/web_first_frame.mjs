// Time from navigation start to the first frame drawn, for the web build in headless
// Chromium on a phone-sized page (390 × 844 at 3×, software WebGL 2): each run is a fresh
// browser context, so nothing is cached. The page keeps performance.now() of its first frame
// (window.eggFirstFrameMs); the game's own log splits it into loading, content and scene.
//
//   node bench/web_first_frame.mjs [RUNS] [SITE_FOLDER]     (defaults: 5, build/web/site)
//
// Needs tests/web's packages (npm ci --prefix tests/web) and Debian's Chromium.
import path from 'node:path';
import { launch, load, openPhone, serve, siteDir, state } from '../tests/web/harness.mjs';

const runs = Math.max(1, Number(process.argv[2]) || 5);
const folder = process.argv[3] ? path.resolve(process.argv[3]) : siteDir;
const site = await serve(folder);
const browser = await launch();
const rows = [];
try {
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await openPhone(browser);
    await load(page, site.url);
    const s = await state(page);
    rows.push({ first: s.page.firstFrameMs, bootStart: s.page.bootStartMs, bootEnd: s.page.bootEndMs });
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}
const ms = (v) => `${v.toFixed(0).padStart(6)} ms`;
console.log('run   module loaded   booted   first frame');
rows.forEach((r, i) => console.log(`${String(i + 1).padStart(3)}   ${ms(r.bootStart)}   ${ms(r.bootEnd)}   ${ms(r.first)}`));
const sorted = rows.map((r) => r.first).sort((a, b) => a - b);
const median = sorted[Math.floor(sorted.length / 2)];
console.log(`first frame: median ${median.toFixed(0)} ms, best ${sorted[0].toFixed(0)} ms, worst ${sorted[sorted.length - 1].toFixed(0)} ms` +
  ` over ${runs} runs (target under 1000 ms): ${median < 1000 ? 'within' : 'OVER'}`);

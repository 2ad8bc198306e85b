// What each long main-thread task after the first frame is: one load of the web build in
// headless Chromium (390 × 844 at 3×, software WebGL 2) with a Chromium trace of the page's
// main thread, then for every task over the threshold in the SECONDS after the first frame:
// how long it waited for the GPU process (a WebGL call that needs an answer blocks until the
// GPU process has done every command sent before it) and under which call, and the functions
// the sampling profiler found it in (named with a `--profiling-funcs` link; see
// docs/PERFORMANCE.md, "Frames after the first").
//
//   node bench/web_task_trace.mjs [SECONDS] [SITE_FOLDER] [MIN_MS] [TRACE.json]   (defaults: 3, build/web/site, 50)
//
// Needs tests/web's packages (npm ci --prefix tests/web) and Debian's Chromium.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, load, openPhone, serve, siteDir } from '../tests/web/harness.mjs';

const seconds = Math.max(0.5, Number(process.argv[2]) || 3);
const folder = process.argv[3] ? path.resolve(process.argv[3]) : siteDir;
const minMs = Number(process.argv[4]) || 50;
const out = process.argv[5] || path.join(os.tmpdir(), `egg-web-trace-${process.pid}.json`);

const site = await serve(folder);
const browser = await launch();
try {
  const { context, page } = await openPhone(browser);
  await browser.startTracing(page, {
    path: out,
    categories: ['toplevel', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8.execute',
      'disabled-by-default-v8.cpu_profiler', 'gpu', 'blink'],
  });
  await load(page, site.url);
  await page.waitForTimeout(seconds * 1000);
  await browser.stopTracing();
  await context.close();
} finally {
  await browser.close();
  await site.close();
}

const events = JSON.parse(fs.readFileSync(out, 'utf8')).traceEvents;
const threadNames = new Map();
for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') threadNames.set(`${e.pid}:${e.tid}`, e.args.name);
const isFrame = (e) => e.name === 'FunctionCall' && e.args?.data?.functionName === 'Browser_mainLoop_runner';
// The page's main thread: the renderer main thread that runs the game's frames.
let key = null;
let most = 0;
for (const [k, name] of threadNames) {
  if (name !== 'CrRendererMain') continue;
  const count = events.filter((e) => `${e.pid}:${e.tid}` === k && isFrame(e)).length;
  if (count > most) [key, most] = [k, count];
}
if (!key) throw new Error('no frame of the game in the trace');
const [pid, tid] = key.split(':').map(Number);
const main = events.filter((e) => e.pid === pid && e.tid === tid && e.ph === 'X').sort((a, b) => a.ts - b.ts || b.dur - a.dur);
const frames = main.filter(isFrame);
const first = frames[0];
const end = first.ts + first.dur + seconds * 1e6;

// The sampling profiler's stacks of this thread.
const profile = events.find((e) => e.name === 'Profile' && e.pid === pid && e.tid === tid);
const nodes = new Map();
const samples = [];
if (profile) {
  let ts = profile.args.data.startTime;
  for (const e of events) {
    if (e.name !== 'ProfileChunk' || e.pid !== pid || e.id !== profile.id) continue;
    const data = e.args.data;
    for (const n of data.cpuProfile?.nodes || []) nodes.set(n.id, n);
    const ids = data.cpuProfile?.samples || [];
    for (let i = 0; i < ids.length; ++i) samples.push({ ts: (ts += data.timeDeltas[i]), id: ids[i] });
  }
}
const frameName = (n) => (n.callFrame.functionName || n.callFrame.url?.split('/').pop() || '(anonymous)').replace(/(.)\(.*$/, '$1');
const stackOf = (id) => {
  const names = [];
  for (let n = nodes.get(id); n && names.length < 3; n = n.parent !== undefined ? nodes.get(n.parent) : null) names.push(frameName(n));
  return names.join(' < ');
};

const ms = (us) => (us / 1000).toFixed(0);
const tasks = [];
let lastEnd = 0;
for (const t of main) {
  if (t.name !== 'ThreadControllerImpl::RunTask' || t.ts <= first.ts + first.dur || t.ts > end || t.ts < lastEnd) continue;
  lastEnd = t.ts + t.dur;
  if (t.dur / 1000 >= minMs) tasks.push(t);
}
console.log(`first frame ${ms(first.dur)} ms; ${frames.length - 1} frames and ${tasks.length} tasks of ${minMs} ms or more in the ${seconds} s after it (trace: ${out})`);
for (const t of tasks) {
  const inside = main.filter((e) => e.ts >= t.ts && e.ts + e.dur <= t.ts + t.dur);
  const waits = new Map();
  let waited = 0;
  for (const w of inside.filter((e) => e.name === 'CommandBufferHelper::Finish')) {
    const callers = inside.filter((e) => e.ts <= w.ts && e.ts + e.dur >= w.ts + w.dur && e.name.startsWith('GLES2Implementation::'));
    const caller = callers.sort((a, b) => b.dur - a.dur)[0]?.name.replace('GLES2Implementation::', '') || 'a read-back';
    waits.set(caller, (waits.get(caller) || 0) + w.dur);
    waited += w.dur;
  }
  // Playwright opens every page on about:blank; Chromium shuts that page's widget down a
  // second after the game's page commits, on this thread, waiting for the GPU process.
  const blank = t.args?.src_func === 'Shutdown' && /widget_base/.test(t.args?.src_file || '');
  const what = inside.some(isFrame) ? 'a frame' : blank ? 'the blank page before it shut down (not the game)'
    : t.args?.src_func ? `${t.args.src_func} (${t.args.src_file?.split('/').pop()})` : 'a task';
  console.log(`\n+${ms(t.ts - first.ts)} ms: ${what}, ${ms(t.dur)} ms, of it ${ms(waited)} ms waiting for the GPU process` +
    [...waits].map(([call, us]) => ` (${call} ${ms(us)} ms)`).join(''));
  const counts = new Map();
  const within = samples.filter((s) => s.ts >= t.ts && s.ts <= t.ts + t.dur);
  for (const s of within) counts.set(stackOf(s.id), (counts.get(stackOf(s.id)) || 0) + 1);
  for (const [stack, n] of [...counts].sort((a, b) => b[1] - a[1]).slice(0, 5)) {
    console.log(`   ${String(Math.round((100 * n) / within.length)).padStart(3)} %  ${stack.slice(0, 160)}`);
  }
}

// The web page against two peers in one run: our game's site (build/web/site) and the minimal
// scenes of two web 3D engines (a lit sphere on a plane with a label; bench/web_peers, built
// into build/bench-peers), each served precompressed by app/web/serve.mjs, loaded in
// headless Debian Chromium on a phone page (390 × 844 at 3×, software WebGL 2), a fresh
// browser context (empty cache) per load, the three pages interleaved, under CDP network
// emulation: none, 4G and Fast 3G. Per page and network it measures:
//
// - transfer: the bytes that crossed the network (CDP encodedDataLength, headers included)
//   until the first frame, and the same files' gzip -9 and brotli sizes on disk;
// - first frame issued: navigation start to the page's own mark after its first frame
//   (window.eggFirstFrameMs; the peers' window.peerFirstFrameMs);
// - first frame seen: navigation start to the first composited frame of the screen (CDP
//   screencast, read back as pixels) that shows the scene instead of what came before it;
// - loading screen: navigation start to the first contentful paint, and the same from the
//   page's first byte (a network's latency comes before any page can paint);
// - main thread per animation frame over the 5 s after the first frame (mean, p95) and the
//   longest task then, from a Chromium trace (RunTask events of the page's main thread).
//
// It prints one table and writes it into docs/PERFORMANCE.md (between the "web-compare"
// marks).
//
// "Fast 3G, a later visit" loads each page once unthrottled, waits for its service worker to
// take the page (our page; the peers have none and keep only the browser's cache), and then
// measures a second load in the same context on Fast 3G.
//
//   node bench/web_compare.mjs [RUNS=5] [--networks none,4g,3g,3g-later] [--pages egg,three,playcanvas]
//                              [--before SITE_FOLDER] [--no-write]
//
// --before adds another build of our site ("before", e.g. main's) to the same interleaved run,
// to measure a change side by side. (--before, or --pages or --networks narrower than all of
// them, never writes the table.)
//
// Needs: make web, npm ci --prefix tests/web, npm ci --prefix bench/web_peers and
// node bench/web_peers/build.mjs (make bench-web does all of it), Debian's Chromium.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, phone, repo, siteDir } from '../tests/web/harness.mjs';
import { serveSite } from '../app/web/serve.mjs';

const args = process.argv.slice(2);
const runs = Math.max(1, Number(args.find((a) => /^\d+$/.test(a))) || 5);
const networkArg = args.includes('--networks') ? args[args.indexOf('--networks') + 1] : 'none,4g,3g,3g-later';
const before = args.includes('--before') ? path.resolve(args[args.indexOf('--before') + 1]) : null;
const pageArg = args.includes('--pages') ? args[args.indexOf('--pages') + 1] : `egg,three,playcanvas${before ? ',before' : ''}`;
const write = !args.includes('--no-write') && !args.includes('--pages') && !args.includes('--networks') && !before;
const watchSeconds = 5;

// CDP throughputs are bytes per second.
const networks = {
  none: { label: 'localhost, no throttling', conditions: null },
  '4g': { label: '4G (9 Mbps, 60 ms)', conditions: { latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 } },
  '3g': { label: 'Fast 3G (1.6 Mbps, 150 ms)', conditions: { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 } },
};
networks['3g-later'] = { label: 'Fast 3G, a later visit', conditions: networks['3g'].conditions, later: true };
const chosen = networkArg.split(',').map((n) => n.trim()).filter((n) => networks[n]);

const peersDir = path.join(repo, 'build', 'bench-peers');
const allPages = [
  { key: 'egg', label: 'Egg Boutique', folder: siteDir, mark: 'eggFirstFrameMs' },
  { key: 'three', label: 'three.js minimal scene', folder: path.join(peersDir, 'three'), mark: 'peerFirstFrameMs' },
  { key: 'playcanvas', label: 'PlayCanvas minimal scene', folder: path.join(peersDir, 'playcanvas'), mark: 'peerFirstFrameMs' },
];
if (before) allPages.push({ key: 'before', label: `Egg Boutique before (${path.basename(path.dirname(path.dirname(path.dirname(before))))})`, folder: before, mark: 'eggFirstFrameMs' });
const pages = allPages.filter((p) => pageArg.split(',').map((k) => k.trim()).includes(p.key));
for (const p of pages) {
  if (!fs.existsSync(path.join(p.folder, 'index.html'))) {
    console.error(`web_compare: ${p.folder} is missing (make web; npm ci --prefix bench/web_peers; node bench/web_peers/build.mjs)`);
    process.exit(1);
  }
}

// The page as the screen shows it: Chromium's screencast sends every composited frame (small,
// as PNG); the first frame that shows the scene rather than the page before it (the loading
// screen, the empty page) is when the first frame was seen. A frame "shows the scene" when
// at least two of five spots differ clearly from the first frame painted.
function decodePng(bytes) {
  const width = bytes.readUInt32BE(16), height = bytes.readUInt32BE(20);
  const colour = bytes[25];
  const channels = colour === 6 ? 4 : colour === 2 ? 3 : 0;
  if (bytes[24] !== 8 || !channels || bytes[28] !== 0) throw new Error('a screencast PNG of an unexpected kind');
  const chunks = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    if (bytes.toString('latin1', at + 4, at + 8) === 'IDAT') chunks.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      out[y * stride + x] = (v + [0, a, b, (a + b) >> 1, paeth][filter]) & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

const spots = [[0.5, 0.5], [0.5, 0.25], [0.3, 0.7], [0.7, 0.85], [0.5, 0.1]];
function spotColours(png) {
  const { width, height, channels, pixels } = decodePng(png);
  return spots.map(([fx, fy]) => {
    const i = (Math.floor(fy * (height - 1)) * width + Math.floor(fx * (width - 1))) * channels;
    return [pixels[i], pixels[i + 1], pixels[i + 2]];
  });
}

async function watchScreen(cdp) {
  const frames = [];  // { wall (ms since the epoch), colours }
  cdp.on('Page.screencastFrame', (frame) => {
    cdp.send('Page.screencastFrameAck', { sessionId: frame.sessionId }).catch(() => {});
    frames.push({ wall: frame.metadata.timestamp * 1000, colours: spotColours(Buffer.from(frame.data, 'base64')) });
  });
  await cdp.send('Page.startScreencast', { format: 'png', maxWidth: 130, maxHeight: 282, everyNthFrame: 1 });
  return frames;
}

// The first screencast frame from `issuedWall` on that differs from the last one before it.
function seenAt(frames, issuedWall) {
  const before = frames.filter((f) => f.wall < issuedWall).pop() || frames[0];
  if (!before) return null;
  const seen = frames.find((f) => f.wall >= issuedWall &&
    f.colours.filter((c, i) => c.some((v, k) => Math.abs(v - before.colours[i][k]) > 24)).length >= 2);
  return seen ? seen.wall : null;
}

// Every animation frame's start, in the page's clock (a frame callback does nothing else).
function countFrames() {
  window.benchFrames = [];
  const tick = () => {
    window.benchFrames.push(performance.now());
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

// Loads that gave no figure (NaN: no paint reported, no frame seen) count for none.
const quantile = (values, q) => {
  const sorted = values.filter((v) => !Number.isNaN(v)).sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const median = (values) => quantile(values, 0.5);

// Main-thread figures from a trace: per animation frame (one frame start to the next, in the
// page's clock), the time the page's main thread spent in tasks; and the longest task. The
// trace's clock is tied to the page's by a console.timeStamp made at a known performance.now().
function mainThread(trace, sync, frameStarts, from, seconds) {
  const events = JSON.parse(trace.toString()).traceEvents || [];
  const stamp = events.find((e) => e.name === 'TimeStamp' && e.args?.data?.message === 'bench-sync');
  if (!stamp) return { perFrame: [], longest: NaN, over50: NaN };
  const toPage = (ts) => (ts - stamp.ts) / 1000 + sync;  // trace microseconds -> page ms
  const tasks = events.filter((e) => e.pid === stamp.pid && e.tid === stamp.tid && e.name === 'RunTask' && e.ph === 'X')
    .map((e) => ({ start: toPage(e.ts), end: toPage(e.ts + e.dur) }))
    .filter((t) => t.end > from && t.start < from + seconds * 1000);
  const starts = frameStarts.filter((t) => t >= from && t <= from + seconds * 1000);
  const perFrame = [];
  for (let i = 0; i + 1 < starts.length; ++i) {
    let busy = 0;
    for (const t of tasks) busy += Math.max(0, Math.min(t.end, starts[i + 1]) - Math.max(t.start, starts[i]));
    perFrame.push(busy);
  }
  const after = tasks.filter((t) => t.start >= from);
  return {
    perFrame,
    longest: after.reduce((m, t) => Math.max(m, t.end - t.start), 0),
    over50: after.filter((t) => t.end - t.start > 50).length,
  };
}

async function measure(browser, page, url, network) {
  const context = await browser.newContext({ ...phone });
  if (network.later) {
    // The first visit, unthrottled: the page's service worker (if it has one) takes it.
    const first = await context.newPage();
    await first.goto(url);
    await first.waitForFunction((mark) => window[mark] > 0, page.mark, { timeout: 120000, polling: 50 });
    await first.waitForFunction(() => !navigator.serviceWorker || navigator.serviceWorker.getRegistration()
      .then((r) => !r || (r.active !== null && r.installing === null && r.waiting === null)), null, { timeout: 60000 });
    await first.close();
  }
  const tab = await context.newPage();
  const cdp = await context.newCDPSession(tab);
  await cdp.send('Network.enable');
  if (!network.later) await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (network.conditions) await cdp.send('Network.emulateNetworkConditions', { offline: false, ...network.conditions });
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  const screen = await watchScreen(cdp);
  await tab.addInitScript(countFrames);
  await browser.startTracing(tab, { categories: ['toplevel', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.console'] });
  await tab.goto(url, { waitUntil: 'commit' });
  try {
    await tab.waitForFunction((mark) => window[mark] > 0, page.mark, { timeout: 120000, polling: 50 });
  } catch (error) {
    const seen = await tab.evaluate((mark) => [window[mark], window.eggError], page.mark).catch(() => 'no page');
    await context.close();
    throw new Error(`${page.key} over ${network.label}: no first frame seen (mark, seen, error: ${JSON.stringify(seen)})`);
  }
  const bytesAtFirstFrame = bytes;
  const marks = await tab.evaluate((mark) => {
    const nav = performance.getEntriesByType('navigation')[0];
    return { issued: window[mark],
      responseStart: nav ? nav.responseStart : NaN, origin: performance.timeOrigin };
  }, page.mark);
  await tab.waitForTimeout(watchSeconds * 1000 + 300);
  // The first paint is read only now: the browser reports it once that frame is on screen,
  // which under load can come after the first frame's mark.
  marks.fcp = await tab.evaluate(() => {
    const fcp = performance.getEntriesByName('first-contentful-paint')[0];
    return fcp ? fcp.startTime : NaN;
  });
  await cdp.send('Page.stopScreencast');
  const seenWall = seenAt(screen, marks.origin + marks.issued);
  marks.seen = seenWall === null ? NaN : seenWall - marks.origin;
  const { sync, frameStarts } = await tab.evaluate(() => {
    const now = performance.now();
    console.timeStamp('bench-sync');
    return { sync: now, frameStarts: window.benchFrames };
  });
  const trace = await browser.stopTracing();
  const main = mainThread(trace, sync, frameStarts, marks.issued, watchSeconds);
  await context.close();
  return { bytes: bytesAtFirstFrame, ...marks, ...main };
}

// Sizes of what the page downloads, from the site folder: the files themselves, .gz, .br.
// The game's icons are fetched only when the browser considers installing: counted apart.
function diskSizes(folder) {
  const out = { gzip: 0, brotli: 0, raw: 0, iconsBrotli: 0 };
  for (const f of fs.readdirSync(folder)) {
    if (/\.(br|gz)$/.test(f) || f === 'sw.js') continue;
    const raw = fs.statSync(path.join(folder, f)).size;
    const br = fs.existsSync(path.join(folder, `${f}.br`)) ? fs.statSync(path.join(folder, `${f}.br`)).size : raw;
    const gz = fs.existsSync(path.join(folder, `${f}.gz`)) ? fs.statSync(path.join(folder, `${f}.gz`)).size : raw;
    if (/\.png$/.test(f)) {
      out.iconsBrotli += Math.min(br, raw);
      continue;
    }
    out.raw += raw;
    out.gzip += Math.min(gz, raw);
    out.brotli += Math.min(br, raw);
  }
  return out;
}

const servers = {};
for (const p of pages) servers[p.key] = await serveSite(p.folder);
const browser = await launch();
const results = {};  // results[network][page] = [run...]
try {
  // One load of each page first: the browser's GPU process and code caches warm up, so the
  // first measured page is not the one that pays for them.
  for (const p of pages) await measure(browser, p, servers[p.key].url, networks.none);
  for (const n of chosen) {
    results[n] = Object.fromEntries(pages.map((p) => [p.key, []]));
    for (let i = 0; i < runs; ++i) {
      // Interleaved, with the order turned each run.
      for (let j = 0; j < pages.length; ++j) {
        const p = pages[(i + j) % pages.length];
        const r = await measure(browser, p, servers[p.key].url, networks[n]);
        results[n][p.key].push(r);
        process.stderr.write(`${n} run ${i + 1} ${p.key}: first frame ${r.issued.toFixed(0)} ms, seen ${r.seen.toFixed(0)} ms, ` +
          `${(r.bytes / 1024).toFixed(0)} KB\n`);
      }
    }
  }
} finally {
  await browser.close();
  for (const s of Object.values(servers)) await s.close();
}

const kb = (b) => `${(b / 1024).toFixed(0)} KB`;
const s1 = (ms) => (ms >= 1000 ? `${(ms / 1000).toFixed(2)} s` : `${ms.toFixed(0)} ms`);
const range = (values) => {
  const known = values.filter((v) => !Number.isNaN(v));
  return `${s1(median(known))} (${s1(Math.min(...known))}–${s1(Math.max(...known))})`;
};
const rows = [];
const row = (name, f) => rows.push(`| ${name} | ${pages.map((p) => f(p)).join(' | ')} |`);
rows.push(`| figure | ${pages.map((p) => p.label).join(' | ')} |`);
rows.push(`| --- | ${pages.map(() => '---').join(' | ')} |`);
const sizes = Object.fromEntries(pages.map((p) => [p.key, diskSizes(p.folder)]));
row('page on disk: gzip -9 / brotli (icons apart)', (p) => `${kb(sizes[p.key].gzip)} / ${kb(sizes[p.key].brotli)}` +
  (sizes[p.key].iconsBrotli ? ` (+ ${kb(sizes[p.key].iconsBrotli)} icons)` : ''));
for (const n of chosen) {
  const r = results[n];
  row(`**${networks[n].label}**: transferred until the first frame, median`, (p) => kb(median(r[p.key].map((x) => x.bytes))));
  row(`first frame issued, median (range) of ${runs}`, (p) => range(r[p.key].map((x) => x.issued)));
  row('first frame seen (pixel read-back)', (p) => range(r[p.key].map((x) => x.seen)));
  row('seen − issued, median', (p) => s1(median(r[p.key].map((x) => x.seen - x.issued))));
  row('first paint (loading screen), from navigation / from first byte; loads where it came before the first frame', (p) =>
    `${s1(median(r[p.key].map((x) => x.fcp)))} / ${s1(median(r[p.key].map((x) => x.fcp - x.responseStart)))}; ` +
    `${r[p.key].filter((x) => x.fcp < x.issued).length} of ${runs}`);
  row(`main thread per frame, ${watchSeconds} s after the first frame, mean / p95`, (p) => {
    const all = r[p.key].flatMap((x) => x.perFrame);
    const mean = all.reduce((a, b) => a + b, 0) / Math.max(1, all.length);
    return `${mean.toFixed(1)} / ${quantile(all, 0.95).toFixed(1)} ms`;
  });
  row('longest main-thread task then (median of runs); tasks over 50 ms per run', (p) =>
    `${s1(median(r[p.key].map((x) => x.longest)))}; ${median(r[p.key].map((x) => x.over50))}`);
}

let chromium = 'Chromium';
try {
  chromium = execFileSync(process.env.CHROMIUM || 'chromium', ['--version'], { encoding: 'utf8' }).trim();
} catch {
  // the table says only "Chromium"
}
const when = new Date().toISOString().slice(0, 16).replace('T', ' ');
const load = os.loadavg().map((v) => v.toFixed(1)).join(', ');
const header = `Measured ${when} UTC by \`node bench/web_compare.mjs ${runs}\` on ${os.cpus().length} cores ` +
  `(${os.cpus()[0]?.model?.trim() || 'unknown CPU'}), load average at the end ${load}; ${chromium}, headless, ` +
  'SwiftShader WebGL 2, 390 × 844 at 3×, a fresh context per load, pages interleaved.';
const table = [header, '', ...rows].join('\n');
console.log(table);

if (write) {
  const file = path.join(repo, 'docs', 'PERFORMANCE.md');
  const begin = '<!-- web-compare: begin (written by bench/web_compare.mjs) -->';
  const end = '<!-- web-compare: end -->';
  let doc = fs.readFileSync(file, 'utf8');
  const block = `${begin}\n${table}\n${end}`;
  if (doc.includes(begin) && doc.includes(end)) {
    doc = doc.slice(0, doc.indexOf(begin)) + block + doc.slice(doc.indexOf(end) + end.length);
  } else {
    doc += `\n## The web page against two web 3D engines' minimal scenes\n\n${block}\n`;
  }
  fs.writeFileSync(file, doc);
  console.log(`web_compare: the table is in ${path.relative(repo, file)}`);
}

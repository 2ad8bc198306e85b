// Builds the two peer pages of bench/web_compare.mjs from the npm packages installed here
// (npm ci --prefix bench/web_peers): each scene bundled and minified by esbuild into
// OUT/<peer>/ with a hashed name and a page, every file precompressed (.br, .gz) as the
// game's own site is (app/web/finish_site.mjs), so one server sends all three alike.
//
//   node bench/web_peers/build.mjs [OUT]      (default build/bench-peers)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { contentHash, precompress } from '../../app/web/finish_site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build', 'bench-peers'));
const peers = { three: 'three_scene.js', playcanvas: 'playcanvas_scene.js' };

for (const [peer, entry] of Object.entries(peers)) {
  const folder = path.join(out, peer);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const result = await build({
    entryPoints: [path.join(here, entry)], bundle: true, minify: true, format: 'esm', target: 'es2020',
    write: false, legalComments: 'none', logLevel: 'warning',
  });
  const code = Buffer.from(result.outputFiles[0].contents);
  const script = `${peer}.${contentHash(code)}.js`;
  fs.writeFileSync(path.join(folder, script), code);
  fs.writeFileSync(path.join(folder, 'index.html'), `<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${peer} minimal scene</title>
<style>html,body{margin:0;height:100%;overflow:hidden;background:#bfd8ff}canvas{display:block}</style>
</head><body><script type="module" src="${script}"></script></body></html>
`);
  precompress(folder);
  console.log(`web_peers: ${peer}: ${script}, ${code.length} bytes`);
}

// The last step of `make web`: turns the linked module into the site a phone downloads.
//
//   node finish_site.mjs --module DIR --icons DIR --page index.html --worker sw.js --site OUT
//                        [--voices egg-boutique-voices.bin]
//
// - The script, the module, the icons, the manifest and the spoken thank-yous (fetched by the
//   page after the first frame; without --voices the page fetches none) get their content's hash in their
//   names (egg-boutique-web.3f9a1c2b7d.wasm), so a server may let browsers keep them for a
//   year; index.html and sw.js keep their names and are revalidated on every visit.
// - index.html and sw.js are written from their templates with those names filled in (and
//   the module's byte size, for a progress bar when a server sends no length); the service
//   worker's cache is named after the version, a hash of every file it keeps.
// - Every file gets a brotli (.br) and a gzip (.gz) copy beside it, for a server that sends
//   them as they are (app/web/serve.mjs, or any static host set up as docs/web.md says).
// Files of earlier builds are removed from OUT, so it holds exactly one version.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const NAME = 'egg-boutique-web';
// The page's and manifest's colours: the loading screen's pink.
const THEME = '#f7d6e0';

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || argv[i + 1] === undefined) throw new Error(`bad argument ${argv[i]}`);
    args[argv[i].slice(2)] = argv[i + 1];
  }
  for (const need of ['module', 'icons', 'page', 'worker', 'site']) {
    if (!args[need]) throw new Error(`--${need} is missing`);
  }
  return args;
}

export function contentHash(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 10);
}

// "name.ext" holding `bytes` as "name.<hash>.ext".
function hashedName(file, bytes) {
  const ext = path.extname(file);
  return `${path.basename(file, ext)}.${contentHash(bytes)}${ext}`;
}

export function brotli(bytes) {
  return zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_MAX_WINDOW_BITS,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
}

export function gzip(bytes) {
  return zlib.gzipSync(bytes, { level: 9, memLevel: 9 });
}

// Writes `.br` and `.gz` beside every file of `folder` (not into subfolders).
export function precompress(folder) {
  for (const entry of fs.readdirSync(folder)) {
    if (entry.endsWith('.br') || entry.endsWith('.gz')) continue;
    const file = path.join(folder, entry);
    if (!fs.statSync(file).isFile()) continue;
    const bytes = fs.readFileSync(file);
    fs.writeFileSync(`${file}.br`, brotli(bytes));
    fs.writeFileSync(`${file}.gz`, gzip(bytes));
  }
}

function fill(template, values) {
  return template.replace(/@([A-Z_]+)@/g, (whole, key) => {
    if (!(key in values)) throw new Error(`the template asks for @${key}@, which is not known`);
    return values[key];
  });
}

// The page as a phone downloads it: index.html without its comments and indentation (a third
// of its bytes, 1.2 KB brotli). Only whole comments go: HTML and CSS comments, and lines of
// the script that are nothing but a `//` comment; the page's script keeps no `/*` or `<!--`
// in its strings for that reason.
export function withoutComments(page) {
  return page.replace(/<!--[\s\S]*?-->\n?/g, '').replace(/\/\*[\s\S]*?\*\//g, '')
    .split('\n').filter((line) => !/^\s*\/\//.test(line)).map((line) => line.trimStart()).join('\n');
}

function main() {
  const args = parseArgs(process.argv.slice(2));
  const site = path.resolve(args.site);
  fs.mkdirSync(site, { recursive: true });
  for (const entry of fs.readdirSync(site)) fs.rmSync(path.join(site, entry), { recursive: true, force: true });

  const written = {};  // plain name -> hashed name
  const put = (plainName, bytes) => {
    const name = hashedName(plainName, bytes);
    fs.writeFileSync(path.join(site, name), bytes);
    written[plainName] = name;
    return name;
  };
  const wasm = fs.readFileSync(path.join(args.module, `${NAME}.wasm`));
  put(`${NAME}.wasm`, wasm);
  put(`${NAME}.js`, fs.readFileSync(path.join(args.module, `${NAME}.js`)));
  // The game's icon: a rounded tile for "any" use, a full-bleed tile for launchers that mask.
  const icons = ['any', 'maskable'].flatMap((purpose) => [192, 512].map((size) => {
    const file = `egg-boutique-${purpose === 'maskable' ? 'maskable-' : ''}${size}.png`;
    return { size, purpose, name: put(file, fs.readFileSync(path.join(args.icons, file))) };
  }));

  // The install card: what a phone's launcher shows, the window the game opens in.
  const manifest = {
    id: './',
    name: 'Egg Boutique',
    short_name: 'Egg Boutique',
    description: 'Dip, spray and decorate eggs to match the picture.',
    start_url: './',
    scope: './',
    display: 'fullscreen',
    display_override: ['fullscreen', 'standalone'],
    orientation: 'portrait',
    theme_color: THEME,
    background_color: THEME,
    icons: icons.map(({ size, purpose, name }) => ({ src: name, sizes: `${size}x${size}`, type: 'image/png', purpose })),
  };
  const voices = args.voices ? put(path.basename(args.voices), fs.readFileSync(args.voices)) : '';
  const manifestName = put('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 2) + '\n'));

  const values = {
    EGG_WEB_JS: written[`${NAME}.js`],
    EGG_WEB_WASM: written[`${NAME}.wasm`],
    EGG_WEB_WASM_BYTES: String(wasm.length),
    EGG_WEB_MANIFEST: manifestName,
    EGG_WEB_ICON: icons[0].name,
    EGG_WEB_TOUCH_ICON: icons[2].name,  // iOS rounds the corners itself
    EGG_WEB_THEME: THEME,
    EGG_WEB_VOICES: voices,
  };
  const page = Buffer.from(withoutComments(fill(fs.readFileSync(args.page, 'utf8'), values)));
  fs.writeFileSync(path.join(site, 'index.html'), page);

  // What the service worker keeps: the page (as "./", the start address) and every hashed file.
  const kept = ['./', ...Object.values(written).sort()];
  const version = contentHash(Buffer.concat([page, Buffer.from(kept.join('\n'))]));
  const worker = fill(fs.readFileSync(args.worker, 'utf8'), {
    EGG_WEB_VERSION: version,
    EGG_WEB_FILES: JSON.stringify(kept),
  });
  fs.writeFileSync(path.join(site, 'sw.js'), worker);

  precompress(site);
  console.log(`finish_site: version ${version} in ${site}: ${fs.readdirSync(site).filter((f) => !/\.(br|gz)$/.test(f)).join(', ')}`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  try {
    main();
  } catch (error) {
    console.error(`finish_site: ${error.message}`);
    process.exit(1);
  }
}

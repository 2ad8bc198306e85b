// Serves the web build's site folder as a phone should get it (what `make serve` runs, and
// the browser test's server):
// - the precompressed copy finish_site.mjs wrote beside each file, with its Content-Encoding,
//   when the browser accepts it (brotli, else gzip, else the file as it is), with
//   `Vary: Accept-Encoding`;
// - hashed names (name.0123456789.ext) kept for a year, never asked again (immutable);
//   index.html, sw.js and anything else revalidated on every visit (no-cache, with an ETag,
//   so an unchanged page costs a 304).
//
//   node app/web/serve.mjs [SITE_FOLDER] [--port 8080] [--host 0.0.0.0]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

export const contentTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json', '.json': 'application/json',
  '.png': 'image/png', '.css': 'text/css; charset=utf-8', '.data': 'application/octet-stream',
  '.bin': 'application/octet-stream',
};

const HASHED = /\.[0-9a-f]{10}\.[a-z0-9]+$/;
const YEAR = 'public, max-age=31536000, immutable';
const REVALIDATE = 'no-cache';

// The encodings a request accepts, from its Accept-Encoding header (q=0 refuses one).
function accepted(header) {
  const out = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

// Answers one request from `folder`; `log(line)` hears about each.
export function handler(folder, log = () => {}) {
  const root = path.resolve(folder);
  return (request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || /\.(br|gz)$/.test(file)) {
      response.writeHead(404).end();
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let stat;
    try {
      stat = fs.statSync(file);
    } catch {
      stat = null;
    }
    if (!stat || !stat.isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
      log(`404 ${name}`);
      return;
    }
    const headers = {
      'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': HASHED.test(file) ? YEAR : REVALIDATE,
      Vary: 'Accept-Encoding',
      'X-Content-Type-Options': 'nosniff',
    };
    const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    headers.ETag = etag;
    if (request.headers['if-none-match'] === etag) {
      response.writeHead(304, headers).end();
      return;
    }
    const wanted = accepted(request.headers['accept-encoding']);
    let body = file;
    for (const [encoding, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (!wanted.has(encoding)) continue;
      try {
        const packed = fs.statSync(file + ext);
        if (packed.size < stat.size) {
          body = file + ext;
          headers['Content-Encoding'] = encoding;
          break;
        }
      } catch {
        // no precompressed copy: try the next one, or send the file as it is
      }
    }
    headers['Content-Length'] = fs.statSync(body).size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    fs.createReadStream(body).on('error', () => response.destroy()).pipe(response);
    log(`200 ${name} ${headers['Content-Encoding'] || 'identity'}`);
  };
}

// Serves `folder` on `host`:`port` (0: a free port). Resolves to { url, port, close }.
export async function serveSite(folder, { port = 0, host = '127.0.0.1', log } = {}) {
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    throw new Error(`no web build in ${folder}: run make web`);
  }
  const server = http.createServer(handler(folder, log));
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const bound = server.address().port;
  const shown = host === '0.0.0.0' || host === '::' ? '127.0.0.1' : host;
  return {
    url: `http://${shown}:${bound}/`,
    port: bound,
    close: () => new Promise((resolve) => {
      server.closeAllConnections?.();
      server.close(resolve);
    }),
  };
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const args = process.argv.slice(2);
  let folder = 'build/web/site';
  let port = 8080;
  let host = '0.0.0.0';
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--host') host = args[++i];
    else folder = args[i];
  }
  try {
    const site = await serveSite(folder, { port, host, log: (line) => console.log(line) });
    console.log(`serving ${path.resolve(folder)} on port ${site.port}: http://localhost:${site.port}/ (Ctrl+C stops)`);
  } catch (error) {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  }
}

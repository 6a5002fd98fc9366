// Runs ondrel-cli's WebAssembly build as a WASI command under node, with the
// arguments that follow, its standard streams and exit status as its own.
//   node --no-warnings wasi_cli.mjs ondrel-cli.wasm ARGS...
import { readFileSync } from 'node:fs';
import { WASI } from 'node:wasi';

const [wasmPath, ...args] = process.argv.slice(2);
const wasi = new WASI({ version: 'preview1', args: ['ondrel-cli', ...args], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(readFileSync(wasmPath));
process.exitCode = wasi.start(await WebAssembly.instantiate(module, wasi.getImportObject()));

// The page's WebAssembly module under node, its imports stubbed, and its
// buffer: put writes a text into it, get reads the text there.
import { readFileSync } from 'node:fs';

export async function loadModule(wasmPath) {
  const module = await WebAssembly.compile(readFileSync(wasmPath));
  const stubs = {};
  for (const i of WebAssembly.Module.imports(module)) (stubs[i.module] ??= {})[i.name] = () => 52;
  const m = (await WebAssembly.instantiate(module, stubs)).exports;
  const io = () => new Uint8Array(m.memory.buffer, m.io(), m.io_size());
  const put = text => { const b = io(), n = new TextEncoder().encodeInto(text, b.subarray(0, b.length - 1)).written; b[n] = 0; };
  const get = () => { const b = io(); return new TextDecoder().decode(b.subarray(0, b.indexOf(0))); };
  return { m, put, get };
}

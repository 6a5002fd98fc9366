// The shared cases through the page's WebAssembly module under node: each pass
// as the page runs it (the fields from an address, then a pass with the case's
// trigger), then the texts, colours and interleave state the case expects, the
// table's bits of T N A B S V and the native build's bits of every value.
//   node module_cases.mjs ondrel.wasm cases.json
import { readFileSync } from 'node:fs';
import { loadModule } from './module_io.mjs';

const [wasmPath, casesPath] = process.argv.slice(2);
const { m, get, put } = await loadModule(wasmPath);

// A NaN's sign bit is left out: a wasm NaN's is the host's.
function hex(x) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, x);
  let bits = view.getBigUint64(0);
  if (Number.isNaN(x)) bits &= ~(1n << 63n);
  return bits.toString(16).padStart(16, '0');
}

const failures = [];
const cases = JSON.parse(readFileSync(casesPath, 'utf8'));
for (const c of cases) {
  const fail = what => failures.push(`${c.name}: ${what}`);
  m.start();
  for (const pass of c.passes) {
    put(pass.address);
    if (!m.load()) fail(`the address does not load: ${pass.address}`);
    m.pass(pass.trigger);
  }
  for (const [id, text] of Object.entries(c.expected)) {
    m.text(Number(id));
    if (get() !== text) fail(`field ${id} shows "${get()}", expected "${text}"`);
  }
  const values = {};
  for (let i = 0; i < m.values(); i++) {
    const value = m.value(i);
    values[get()] = value;
  }
  for (const [name, bits] of Object.entries(c.nativeBits)) {
    if (!(name in values)) fail(`the module has no value ${name}`);
    else if (hex(values[name]) !== bits) fail(`${name} is ${hex(values[name])}, natively ${bits}`);
  }
  const table = ['T', 'N', 'a.total', 'b.total', 'S', 'V'].map(n => hex(values[n])).join(' ');
  if (table !== c.tableBits) fail(`T N A B S V are ${table}, the table has ${c.tableBits}`);
  if (values['bitrate.colour'] !== c.bitrateColour) fail(`bit rate colour ${values['bitrate.colour']}`);
  if (values['size.colour'] !== c.sizeColour) fail(`size colour ${values['size.colour']}`);
  if (!!m.enabled(c.interleaveId) !== c.interleaveEnabled) fail('interleave enable state');
}
for (const f of failures) console.log(f);
console.log(`${cases.length - new Set(failures.map(f => f.split(':')[0])).size} of ${cases.length} shared cases as the native build through the module`);
process.exit(failures.length || cases.length === 0 ? 1 : 0);

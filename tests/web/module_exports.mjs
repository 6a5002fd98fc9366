// The page's module as a hostile script calls it, under node: a stream it
// refuses and packets of no size or time count for nothing, so the plan of a
// kept stream is the one without them.
//   node module_exports.mjs ondrel.wasm
import { loadModule } from './module_io.mjs';

const { m, get, put } = await loadModule(process.argv[2]);

m.start();
let mkv = -1;
for (let i = 0; i < m.containers(); i++) {
  m.container_label(i);
  if (get() === 'Matroska (ffmpeg)') mkv = i;
}

// 10 s of video at 25 fps and of AAC at 48 kHz (469 frames), the AAC kept,
// then what the script adds after the AAC: the plan's values.
function plan(after) {
  m.start();
  m.set_container(mkv);
  m.source_start();
  put('h264|');
  m.source_stream(0, 250, 250 * 4000, 10, 0, 40, 0, 1000);
  for (let i = 0; i < 250; i++) m.source_packet(4000, i * 40);
  put('aac|eng');
  m.source_stream(1, 469, 469 * 400, 10, 48000, 2, 0, 48000);
  for (let i = 0; i < 469; i++) m.source_packet(400 + (i % 3), i * 1024);
  const said = after();
  m.source_take(25, 1, 640, 360, 10);
  m.source_keep(1, true);
  const values = {};
  for (let i = 0; i < m.plan_values(); i++) {
    const value = m.plan_value(i);
    values[get()] = value;
  }
  return [said, JSON.stringify(values)];
}

const failures = [];
const [, alone] = plan(() => null);
const cases = {
  'a stream of no ticks, refused, and its packets': () => {
    put('aac|');
    const taken = m.source_stream(1, 10, 1e6, 1, 48000, 2, 0, 0);
    for (let i = 0; i < 10; i++) m.source_packet(100000, i * 1024);
    return taken;
  },
  'packets of no size': () => {
    for (const bytes of [NaN, -1, -Infinity, 1e300]) m.source_packet(bytes, 469 * 1024);
    return false;
  },
  'packets of no time': () => {
    for (const ticks of [NaN, Infinity, -1e300]) m.source_packet(400, ticks);
    return false;
  },
};
for (const [name, after] of Object.entries(cases)) {
  const [taken, values] = plan(after);
  if (taken) failures.push(`${name}: taken`);
  if (values !== alone) failures.push(`${name}: the plan is ${values}, without them ${alone}`);
}
if (mkv < 0) failures.push('no Matroska (ffmpeg) among the containers');
for (const f of failures) console.log(f);
process.exit(failures.length ? 1 : 0);

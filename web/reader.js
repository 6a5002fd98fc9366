// Reads an audio or subtitle file dropped onto the page by the core's own reader,
// in a worker: through synchronous reads of slices of the file, so a long
// track is never held whole and the page answers while it is read.
'use strict';

// The reader asks for 16 KiB at a time; a slice of 1 MiB at a time is read
// from the file.
const SLICE = 1 << 20;
let file, slices, m, slice, sliceAt, read, reported;
// The module's reads come here; every other import is the C library's, never made.
function read_file(offset, at, count) {
  if (offset < sliceAt || offset + count > sliceAt + slice.length) {
    sliceAt = offset;
    slice = new Uint8Array(slices.readAsArrayBuffer(file.slice(offset, offset + Math.max(count, SLICE))));
    read += slice.length;
    if (read - reported >= file.size / 100) {
      reported = read;
      postMessage({progress: Math.min(read / file.size, 1)});
    }
  }
  const bytes = slice.subarray(offset - sliceAt, offset - sliceAt + count);
  new Uint8Array(m.memory.buffer, at, bytes.length).set(bytes);
  return bytes.length;
}
const imports = new Proxy({}, {get: (_, name) => name === 'ondrel' ? {read_file} : new Proxy({}, {get: () => () => 52})});
// As the page loads it, also from a server that does not say application/wasm.
const ready = WebAssembly.instantiateStreaming(fetch('ondrel.wasm'), imports)
  .catch(async () => WebAssembly.instantiate(await (await fetch('ondrel.wasm')).arrayBuffer(), imports));

onmessage = async e => {
  m = (await ready).instance.exports;
  file = e.data.file;
  slices = new FileReaderSync();
  slice = new Uint8Array(0);
  sliceAt = read = reported = 0;
  const [at, size] = e.data.subtitles ? [m.read_subtitles(file.size), m.subtitle_size()] : [m.read_audio(file.size), m.stream_size()];
  postMessage({stream: new Uint8Array(m.memory.buffer, at, size).slice()});
};

// Moves texts and choices between the page and the module, which holds the
// fields and computes everything. No number is made here.
'use strict';

// The kinds of field, as the core numbers them (FieldKind).
const EDIT = 0, COMBO = 1, LIST = 2, RADIO = 3, CHECK = 4, OUTPUT = 5, MODE = 6;

// The C library links system calls it never makes here: each fails (ENOSYS).
const stubs = new Proxy({}, {get: () => new Proxy({}, {get: () => () => 52})});

// Compiled while it downloads.
async function load() {
  const response = fetch('ondrel.wasm');
  try {
    return (await WebAssembly.instantiateStreaming(response, stubs)).instance.exports;
  } catch {
    // A server that does not say application/wasm.
    return (await WebAssembly.instantiate(await (await response).arrayBuffer(), stubs)).instance.exports;
  }
}

function page(m) {
  const $ = id => document.getElementById(id);
  // What was typed or chosen before the module came, against the page as
  // built: given again once the module holds its state.
  const early = [...document.querySelectorAll('input:not([type=file])')].filter(el =>
    el.type === 'radio' ? el.checked && !el.defaultChecked
      : el.type === 'checkbox' ? el.checked !== el.defaultChecked : el.value !== el.defaultValue)
    .map(el => [el, el.value, el.checked]);
  const io = () => new Uint8Array(m.memory.buffer, m.io(), m.io_size());
  const put = text => { const b = io(), n = new TextEncoder().encodeInto(text, b.subarray(0, b.length - 1)).written; b[n] = 0; };
  const get = () => { const b = io(); return new TextDecoder().decode(b.subarray(0, b.indexOf(0))); };
  const text = (call, ...args) => { call(...args); return get(); };
  const fields = new Map();
  const settings = [];

  function show(f) {
    m.text(f.id);
    if (f.kind === OUTPUT) f.el.textContent = get(); else f.el.value = get();
    if (f.list) f.list.value = f.el.value;
  }

  function fillFormats(select) {
    const chosen = select.selectedIndex;
    select.replaceChildren(...Array.from({length: m.formats()}, (_, i) => new Option(text(m.format_label, i))));
    select.selectedIndex = chosen;
  }

  // With a muxer the audio is one list of rows: groups A and B (the dialog's
  // fields) while they are rows, then the tracks, each row a copy of A's.
  const TRACK_PARTS = ['rate', 'size', 'hz', 'tracks'];
  const rowFormat = r => r < m.group_rows() ? $('ab'[r] + '-format') : $(`track${r - m.group_rows() + 1}-format`);
  function removeRow(r) {
    m.remove_row(r);
    update(true);
    (r < m.group_rows() + m.tracks() ? rowFormat(r) : $('add-track')).focus();
  }
  function trackRows() {
    const list = $('tracks'), muxer = m.container();
    for (const g of [0, 1]) {
      $('ab'[g] + '-row').hidden = muxer && g >= m.group_rows();
      $('ab'[g] + '-row').firstElementChild.textContent = `Audio ${muxer ? g + 1 : 'AB'[g]}`;
    }
    while (list.children.length > m.tracks()) list.lastElementChild.remove();
    while (list.children.length < m.tracks()) {
      const i = list.children.length, n = `track${i + 1}`, row = $('a-row').cloneNode(true);
      const part = name => row.querySelector(`#${n}-${name}`);
      for (const el of row.querySelectorAll('[id]')) {
        el.id = el.id.replace(/^a-/, n + '-');
        el.removeAttribute('data-dialog');
        if (el.name) el.name = n + '-by';
        if (el.ariaLabel) el.ariaLabel = el.ariaLabel.replace(/(audio) A/i, `$1 ${i + 3}`).replace(' (drop a file here)', '');
      }
      for (const el of row.querySelectorAll('label')) el.htmlFor = el.htmlFor.replace(/^a-/, n + '-');
      for (const el of row.querySelectorAll('input[type=file], progress, .note, .drop button')) el.remove();
      row.id = n;
      row.firstElementChild.textContent = `Audio ${i + 3}`;
      TRACK_PARTS.forEach((name, t) => {
        const el = part(name), presets = part(name + '-list');
        el.oninput = () => { put(el.value); m.set_track_text(i, t); update(true); };
        if (presets) presets.onchange = () => { el.value = presets.value; el.oninput(); };
      });
      part('format').onchange = e => { m.set_track_format(i, e.target.selectedIndex); update(true); };
      part('by-rate').onchange = () => { m.set_track_by_size(i, 0); update(true); };
      part('by-size').onchange = () => { m.set_track_by_size(i, 1); update(true); };
      part('remove').onclick = () => removeRow(m.group_rows() + i);
      list.append(row);
    }
    [...list.children].forEach((row, i) => {
      const part = name => row.querySelector(`#track${i + 1}-${name}`), bySize = m.track_by_size(i);
      fillFormats(part('format'));
      part('format').selectedIndex = m.track_format(i);
      TRACK_PARTS.forEach((name, t) => {
        const v = text(m.track_text, i, t), presets = part(name + '-list');
        if (part(name).value !== v) part(name).value = v;
        if (presets) presets.value = v;
      });
      part('by-size').checked = bySize;
      part('by-rate').checked = !bySize;
      part('rate').disabled = part('rate-list').disabled = bySize;
      part('size').disabled = !bySize;
    });
  }

  function bar() {
    const el = $('bar'), count = m.segments();
    el.hidden = !count;
    const parts = Array.from({length: count}, (_, i) => text(m.segment, i).split('|'));
    el.replaceChildren(...parts.map(([name, kb, percent]) => {
      const span = document.createElement('span'), [kind, ...label] = name.split(' ');
      span.className = kind;
      span.style.width = percent + '%';
      span.title = `${label.join(' ')}: ${kb} KB, ${percent} %`;
      return span;
    }));
    // One stop for the keyboard, which reads every part: the parts themselves
    // are too many, and some too narrow, to be stops of their own.
    el.setAttribute('aria-label', parts.map(([name, , percent]) => `${name.split(' ').slice(1).join(' ')} ${percent} %`).join(', '));
    el.title = parts.map(([name, kb]) => `${name.split(' ').slice(1).join(' ')}: ${kb} KB`).join('\n');
  }

  function update(all, extra) {
    const shown = all ? [...fields.keys()] : [...extra];
    // Each pass finds the size from the bit rate.
    const fromBitrate = m.from_bitrate();
    if (fromBitrate) shown.push(sizeKb.id);
    $('from-bitrate').checked = fromBitrate;
    $('video-kbps').disabled = !fromBitrate;
    if ($('video-kbps').value !== text(m.video_kbps)) $('video-kbps').value = get();
    for (let i = 0, id; (id = m.written(i)); i++) shown.push(id);
    for (const id of shown) {
      const f = fields.get(id);
      if (f.kind <= COMBO || f.kind === OUTPUT) show(f);
    }
    for (const f of fields.values()) {
      const off = !m.enabled(f.id);
      for (const el of [f.el, f.list, f.file]) if (el) el.disabled = off;
      if (f.kind === RADIO || f.kind === CHECK) f.el.checked = m.checked(f.id);
      if (f.kind === MODE) f.el.setAttribute('aria-pressed', String(!!m.checked(f.id)));
      if (f.kind === LIST) {
        if (f.el.options.length !== m.formats()) fillFormats(f.el);
        f.el.selectedIndex = m.selection(f.id);
      }
      m.colour(f.id);
      if (get()) f.el.style.setProperty('--colour', get());
      const box = document.querySelector(`[data-shown="${f.el.id}"]`);
      if (box) box.hidden = !m.shown(f.id);
    }
    const muxer = m.container();
    $('container').selectedIndex = muxer;
    $('video-format').selectedIndex = m.video();
    for (const el of document.querySelectorAll('[data-muxer]')) el.hidden = !muxer;
    settings.forEach((el, k) => {
      const v = text(m.setting, k), row = el.closest('[data-setting]');
      if (el.value !== v) el.value = v;
      if (row) row.hidden = !m.setting_shown(k);
    });
    trackRows();
    fileRows('subtitles', 'subtitle', 'subtitles', m.subtitle_rows(), i => text(m.subtitle_name, i),
             (i, n) => m.subtitle_read(i) ? n : `${n}: drop it again for its events`, m.remove_subtitles);
    $('attachments-zone').hidden = !m.attachments_shown();
    fileRows('attachments', 'attach', 'attachment', m.attachment_rows(), i => text(m.attachment_label, i),
             (i, n) => n, m.remove_attachment);
    const more = [['whole-kbps', m.whole_kbps, v => `${v} kbps for the encoder`],
                  ['bpp', m.bpp, v => `${v} bits per pixel`], ['uncertainty', m.uncertainty, v => `± ${v} KB`]];
    for (const [id, call, say] of more) { const v = text(call); $(id).textContent = v && say(v); }
    for (const g of [0, 1]) {
      const note = $(['a', 'b'][g] + '-file-note'), name = text(m.file_name, g);
      note.hidden = !name;
      note.textContent = !name ? '' : m.file_read(g) ? `${name}: its frames, as the muxer stores them`
        : `${name} counted by its size: drop it again for its frames`;
    }
    // Written only when it changes: a screen reader reads a status out at every write.
    const log = text(m.log_name), logNote = $('first-pass-note'),
      said = !log ? '' : m.log_read() ? `${log}: the encoder's first pass counts every frame.` : `${log}: drop it again for its frames.`;
    logNote.hidden = $('first-pass-remove').hidden = !log || !muxer;
    if (logNote.textContent !== said) logNote.textContent = said;
    put(sourceName);
    const lines = text(m.commands);
    // Each word whole, so that a line breaks at a space and not after a hyphen.
    $('commands').replaceChildren(...(lines || 'ondrel-fit encodes H.264 or HEVC through ffmpeg\'s muxers: choose them for its command lines.')
      .split(/([ \n])/).map(t => t === ' ' || t === '\n' ? t : Object.assign(document.createElement('span'), {textContent: t})));
    $('copy-commands').disabled = !lines;
    $('fit-box').hidden = !($('fit-command').textContent = text(m.fit_command));
    $('picture').hidden = !($('picture-verdict').textContent = text(m.picture_verdict));
    const offer = text(m.picture_offer);
    $('picture-offer').hidden = !offer;
    $('picture-offer').onclick = () => { m.use_offer(); update(true); };
    const problem = text(m.problem);
    $('problem').hidden = !problem;
    $('problem').textContent = problem;
    $('warnings').hidden = !($('warnings').textContent = text(m.warnings));
    say();
    m.caption();
    document.title = $('caption').textContent = get();
    bar();
    m.address();
    history.replaceState(null, '', '#' + get());
  }

  function typed(f, value) {
    put(value);
    m.change(f.id);
    update(false, []);
  }

  // The lines' source: the video last dropped, else a name to replace.
  let sourceName = 'SOURCE.mkv';
  // The clipboard where the browser gives it, else the lines selected for Ctrl+C.
  $('copy-commands').addEventListener('click', () => {
    const lines = $('commands').textContent, say = t => { $('commands-help').textContent = t; };
    const select = () => { getSelection().selectAllChildren($('commands')); say('Selected: press Ctrl+C to copy.'); };
    if (navigator.clipboard?.writeText) navigator.clipboard.writeText(lines).then(() => say('Copied.'), select); else select();
  });

  // The one live region: the result, what is wrong with it and its
  // warnings, written only when it changes, so that a screen reader reads
  // each new result once.
  function say() {
    const problem = ['problem', 'warnings'].map(id => $(id).hidden ? '' : ` ${$(id).textContent}`).join('');
    const said = `Bitrate ${$('bitrate').textContent} kbps.${problem}`;
    if ($('said').textContent !== said) $('said').textContent = said;
  }
  // Said in the problem line after the update that fills it.
  const refuse = t => { $('problem').hidden = false; $('problem').textContent = t; say(); };
  // A file read in the worker by the core's reader: its reading and name go
  // to take, in the module; what says so when the reader refuses the file.
  let reader;
  function readInWorker(file, subtitles, progress, take, what) {
    reader ??= new Worker('reader.js');
    progress.hidden = false;
    progress.value = 0;
    reader.onmessage = e => {
      if (e.data.progress !== undefined) { progress.value = e.data.progress; return; }
      progress.hidden = true;
      io().set(e.data.stream);
      const name = io().subarray(e.data.stream.length);
      name[new TextEncoder().encodeInto(file.name, name.subarray(0, -1)).written] = 0;
      const taken = take();
      update(true);
      if (!taken) refuse(`The reader finds no ${what} in ${file.name}.`);
    };
    reader.postMessage({file, subtitles});
  }

  // With a muxer, the file's frames count: the worker reads them. A video
  // gives an audio field nothing: its streams come from the video chooser.
  function pick(f, file) {
    if (!file) return;
    if (isVideo(file)) {
      refuse(`${file.name} is a video: choose it at the top (or drop it elsewhere on the page) for its streams; this field takes an audio file.`);
      return;
    }
    if (!m.container()) {
      m.pick(f.id, file.size);
      f.el.focus();
      update(false, [f.id]);
      return;
    }
    if (!m.enabled(f.id)) return;
    const group = f.el.id.startsWith('b-') ? 1 : 0;
    readInWorker(file, false, $(f.el.id + '-progress'), () => m.take_stream(group), 'audio stream');
  }

  function subtitles(file) {
    if (file && m.container()) readInWorker(file, true, $('subtitles-progress'), m.take_subtitles, 'subtitles (SRT, ASS/SSA or PGS)');
  }

  // The files chosen through the button or dropped onto the zone go to take.
  function chooser(button, input, zone, take) {
    $(button).addEventListener('click', () => $(input).click());
    $(input).addEventListener('change', e => { take(e.target.files); e.target.value = ''; });
    $(zone).addEventListener('dragover', e => { e.preventDefault(); e.dataTransfer.dropEffect = 'copy'; });
    $(zone).addEventListener('drop', e => { e.preventDefault(); e.stopPropagation(); take(e.dataTransfer.files); });
  }

  // Rows of files, each with a Remove button that names it.
  function fileRows(list, key, what, count, name, shows, remove) {
    $(list).replaceChildren(...Array.from({length: count}, (_, i) => {
      const row = $('file-row').content.firstElementChild.cloneNode(true), n = name(i);
      row.querySelector('.track-name').textContent = shows(i, n);
      const button = row.querySelector('button');
      button.id = `${key}${i + 1}-remove`;
      button.setAttribute('aria-label', `Remove ${what} ${n}`);
      button.addEventListener('click', () => { remove(i); update(true); $('add-' + list).focus(); });
      return row;
    }));
  }

  // A first-pass log, read whole (a few MB for a film) and parsed by the core.
  async function firstPass(file) {
    const bytes = new Uint8Array(await file.arrayBuffer()), at = m.log_room(bytes.length);
    if (!at) return;
    new Uint8Array(m.memory.buffer, at, bytes.length).set(bytes);
    put(file.name);
    const refused = m.take_log(bytes.length);
    update(true);
    if (refused) { $('first-pass-note').hidden = false; $('first-pass-note').textContent = `${file.name} is no first-pass log of libx264 or libx265 that the page reads.`; }
  }

  // A video chosen or dropped: read whole in a worker of its own, by the
  // demuxing library it loads then; its rate, size and length go into their
  // fields as --source gives them, and its streams are listed.
  const KINDS = ['video', 'audio', 'subtitle', 'attachment', 'data'];
  let videoReader;
  function video(file) {
    videoReader ??= new Worker('video_reader.js', {type: 'module'});
    const note = t => { $('video-note').hidden = false; $('video-note').textContent = t; };
    performance.mark('ondrel-video-chosen');
    note(`Reading ${file.name}…`);
    videoReader.onmessage = e => {
      const read = e.data.video;
      if (read.refused || read.failed) {
        m.source_start();
        sourceRows([]);
        note(/\.avi$/i.test(file.name) || file.type === 'video/x-msvideo'
          ? `${file.name}: this browser reads no AVI file. Type its length and frame rate, or read it with ondrel-cli --source.`
          : `${file.name} is no video this browser reads (MP4, MOV, Matroska, WebM or MPEG-TS)${read.failed ? `: ${read.failed}` : ''}.`);
        return;
      }
      m.source_start();
      for (const s of read.streams) {
        put(`${s.codec}|${s.language}`);
        m.source_stream(KINDS.indexOf(s.kind), s.packets, s.bytes, s.seconds, s.sampleRate ?? 0, s.header, s.adtsBytes, s.ticksPerSecond);
        s.sizes.forEach((size, i) => m.source_packet(size, s.ticks[i]));
      }
      const v = read.streams.find(s => s.kind === 'video'), [num, den] = (v?.fps || '0/0').split('/').map(Number);
      m.source_take(num, den, v?.width ?? 0, v?.height ?? 0, read.seconds);
      sourceName = file.name;
      update(true);
      sourceRows(read.streams);
      performance.mark('ondrel-video-read');
      note(`${file.name} (${read.format}): its rate, size, length and streams, as a copy takes them. Tick a stream to keep it as it is. Subtitles and attachments in it are not read here: add them as files below; nor are the streams' tags, so a kept stream may be counted a few bytes off.`);
    };
    videoReader.postMessage(file);
  }

  // The source's streams, each with its number among those of its kind (as
  // --keep names them: a:0, a:1).
  function sourceRows(streams) {
    const count = {};
    $('source-streams').hidden = !streams.length;
    $('source-streams').tBodies[0].replaceChildren(...streams.map(({kind, codec, language, packets, bytes}, i) => {
      const row = document.createElement('tr'), n = count[kind] = (count[kind] ?? -1) + 1, name = `${kind} ${kind[0]}:${n}`;
      for (const cell of [name, codec, language || '-', packets, bytes]) row.insertCell().textContent = cell;
      // Each stream but the video kept or not, as --keep takes it.
      if (kind !== 'video') {
        const box = Object.assign(document.createElement('input'), {type: 'checkbox', id: 'keep-' + i, ariaLabel: `Keep ${name}`});
        box.onchange = () => { m.source_keep(i, box.checked); update(true); };
        row.cells[0].prepend(box);
      }
      return row;
    }));
  }

  // A video's extension or type, for the files dropped onto a field.
  const isVideo = file => file.type.startsWith('video/') || /\.(mkv|webm|mp4|m4v|mov|ts|m2ts|mts|avi)$/i.test(file.name);

  // A fragment that does not parse changes nothing, and the address then
  // shows the state again.
  function restore() {
    const address = location.hash.slice(1);
    put(address);
    if (address && m.load()) m.pass(0);
    update(true);
  }

  for (let i = 0, id; (id = m.field(i)); i++) {
    const f = {id, el: $(get()), kind: m.kind(id)};
    fields.set(id, f);
    f.el.dataset.dialog = '';
    if (f.kind === COMBO || f.kind === LIST) {
      const select = f.kind === LIST ? f.el : (f.list = $(f.el.id + '-list'));
      select.length = 0;
      for (let j = 0; m.preset(id, j) >= 0; j++) select.add(new Option(get(), get()));
    }
    if (f.kind === EDIT || f.kind === COMBO) f.el.addEventListener('input', () => typed(f, f.el.value));
    if (f.el.hasAttribute('data-digits')) {
      // Only digits can be typed, as into the dialog's number fields (and
      // the colons of H:M:S where the field takes a whole length).
      const also = f.el.dataset.digits;
      f.el.addEventListener('beforeinput', e => { if (e.data && [...e.data].some(c => !/\d/.test(c) && !also.includes(c))) e.preventDefault(); });
    }
    if (f.list) f.list.addEventListener('change', () => { f.el.value = f.list.value; typed(f, f.el.value); });
    if (f.kind === LIST) f.el.addEventListener('change', () => { m.choose(id, f.el.selectedIndex); update(false, []); });
    if (f.kind === RADIO || f.kind === CHECK) {
      f.el.addEventListener('change', () => { m.choose(id, f.el.checked ? 1 : 0); update(false, []); });
    }
    if (f.kind === MODE) f.el.addEventListener('click', () => { m.choose(id, 0); update(false, []); });
    const file = $(f.el.id + '-file-input');
    if (file) {
      f.file = $(f.el.id + '-file');
      f.file.addEventListener('click', () => file.click());
      file.addEventListener('change', () => { pick(f, file.files[0]); file.value = ''; });
      const zone = f.el.parentElement;
      zone.addEventListener('dragover', e => { e.preventDefault(); e.dataTransfer.dropEffect = 'copy'; });
      zone.addEventListener('drop', e => { e.preventDefault(); e.stopPropagation(); pick(f, e.dataTransfer.files[0]); });
    }
  }
  // A whole length typed into hours goes into the three fields once it is left.
  $('hours').addEventListener('change', e => { put(e.target.value); if (m.duration()) update(true); });
  for (let k = 0; m.setting_name(k) >= 0; k++) {
    const el = settings[k] = $(get());
    el.addEventListener('input', () => { put(el.value); m.set_setting(k); update(true); });
  }
  const sizeKb = [...fields.values()].find(f => f.el.id === 'size-kb');
  const fromBitrate = () => { put($('video-kbps').value); m.set_from_bitrate($('from-bitrate').checked); update(true); };
  $('from-bitrate').addEventListener('change', fromBitrate);
  $('video-kbps').addEventListener('input', fromBitrate);
  const container = $('container');
  container.length = 0;
  for (let c = 0; c < m.containers(); c++) container.add(new Option(text(m.container_label, c)));
  container.addEventListener('change', () => { m.set_container(container.selectedIndex); update(true); });
  chooser('first-pass-file', 'first-pass-input', 'first-pass-zone', files => files[0] && firstPass(files[0]));
  $('first-pass-remove').addEventListener('click', () => { m.remove_log(); update(true); $('first-pass-file').focus(); });
  const videoFormat = $('video-format');
  videoFormat.length = 0;
  for (let v = 0; m.video_label(v) >= 0; v++) videoFormat.add(new Option(get()));
  videoFormat.addEventListener('change', () => { m.set_video(videoFormat.selectedIndex); update(true); });
  const limits = $('size-limit');
  limits.length = 1;
  for (let i = 0; m.limit(i, 0) >= 0; i++) limits.add(new Option(get(), text(m.limit, i, 1)));
  // The arrow keys walk the list without choosing: the entry is taken by
  // Enter, or when the list is left, as a click on an entry takes it.
  let walking = false;
  const takeLimit = () => {
    walking = false;
    if (!limits.value) return;
    const f = [...fields.values()].find(f => f.el.id === 'size-preset');
    f.el.value = limits.value;
    typed(f, f.el.value);
    limits.selectedIndex = 0;
  };
  limits.addEventListener('keydown', e => {
    if (e.key === 'Enter') takeLimit();
    else if (/^(Arrow|Page|Home|End)/.test(e.key)) walking = true;
  });
  limits.addEventListener('change', () => { if (!walking) takeLimit(); });
  limits.addEventListener('blur', () => { if (walking) takeLimit(); });
  chooser('add-subtitles', 'subtitles-input', 'subtitles-zone', files => subtitles(files[0]));
  // Of an attached file only the name and size count.
  chooser('add-attachments', 'attachments-input', 'attachments-zone', files => {
    const refused = [...files].filter(file => { put(file.name); return !m.add_attachment(file.size); });
    update(true);
    if (refused.length) refuse(`Not attached, as the rows are full or a name too long: ${refused.map(f => f.name).join(', ')}.`);
  });
  $('add-track').addEventListener('click', () => {
    m.add_row();
    update(true);
    rowFormat(m.group_rows() + m.tracks() - 1).focus();
  });
  for (const g of [0, 1]) $('ab'[g] + '-remove').addEventListener('click', () => removeRow(g));
  // A video dropped anywhere but on a field is read as one chosen (the
  // page's end script keeps any file dropped from opening in place of the page).
  $('video-input').addEventListener('change', e => { if (e.target.files[0]) video(e.target.files[0]); });
  window.addEventListener('drop', e => {
    const file = e.dataTransfer.files[0];
    if (file && isVideo(file)) video(file);
  });

  m.start();
  restore();
  for (const [el, value, checked] of early) {
    if (el.type === 'radio' || el.type === 'checkbox') el.checked = checked;
    else { el.value = value; el.dispatchEvent(new Event('input')); }
    el.dispatchEvent(new Event('change'));
  }
  if (!performance.getEntriesByName('ondrel-result').length) performance.mark('ondrel-result');
  performance.mark('ondrel-ready');
  window.addEventListener('hashchange', restore);
}

// Without the module the page as built would show a result it cannot change.
// Opened from a file, the browser fetches no module: no reload helps.
load().then(page, () => {
  for (const el of document.querySelector('main').children) el.hidden = !['caption', 'failed'].includes(el.id);
  if (location.protocol === 'file:')
    document.getElementById('failed').textContent = 'Opened from a file, the page cannot load its calculation: open it through a web server, for example `python3 -m http.server` in its folder.';
});

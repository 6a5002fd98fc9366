// Moves texts and choices between the page and the module, which holds the
// fields and computes everything. No number is made here.
'use strict';

// The kinds of field, as the core numbers them (FieldKind).
const EDIT = 0, COMBO = 1, LIST = 2, RADIO = 3, CHECK = 4, OUTPUT = 5, MODE = 6;

async function load() {
  const module = await WebAssembly.compile(await (await fetch('ondrel.wasm')).arrayBuffer());
  // The C library links system calls it never makes here: each fails (ENOSYS).
  const stubs = {};
  for (const i of WebAssembly.Module.imports(module)) (stubs[i.module] ??= {})[i.name] = () => 52;
  return (await WebAssembly.instantiate(module, stubs)).exports;
}

function page(m) {
  const $ = id => document.getElementById(id);
  const io = () => new Uint8Array(m.memory.buffer, m.io(), m.io_size());
  const put = text => { const b = io(), n = new TextEncoder().encodeInto(text, b.subarray(0, b.length - 1)).written; b[n] = 0; };
  const get = () => { const b = io(); return new TextDecoder().decode(b.subarray(0, b.indexOf(0))); };
  const fields = new Map();

  function show(f) {
    m.text(f.id);
    if (f.kind === OUTPUT) f.el.textContent = get(); else f.el.value = get();
    if (f.list) f.list.value = f.el.value;
  }

  function update(all, extra) {
    const shown = all ? [...fields.keys()] : [...extra];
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
      if (f.kind === LIST) f.el.selectedIndex = m.selection(f.id);
      m.colour(f.id);
      if (get()) f.el.style.color = get();
    }
    m.caption();
    document.title = $('caption').textContent = get();
    const bar = $('bar');
    bar.hidden = !m.bar();
    if (!bar.hidden) {
      const parts = get().split(' ');
      parts.forEach((p, i) => { bar.children[i].style.width = p + '%'; });
      bar.setAttribute('aria-label', `video ${parts[0]} %, audio ${parts[1]} %, overhead ${parts[2]} %`);
    }
    m.address();
    history.replaceState(null, '', '#' + get());
  }

  function typed(f, text) {
    put(text);
    m.change(f.id);
    update(false, []);
  }

  function pick(f, file) {
    if (!file) return;
    m.pick(f.id, file.size);
    f.el.focus();
    update(false, [f.id]);
  }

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
    if (f.kind === COMBO || f.kind === LIST) {
      const select = f.kind === LIST ? f.el : (f.list = $(f.el.id + '-list'));
      for (let j = 0; m.preset(id, j) >= 0; j++) select.add(new Option(get(), get()));
    }
    if (f.kind === EDIT || f.kind === COMBO) f.el.addEventListener('input', () => typed(f, f.el.value));
    if (f.el.hasAttribute('data-digits')) {
      // Only digits can be typed, as into the dialog's number fields.
      f.el.addEventListener('beforeinput', e => { if (e.data && /\D/.test(e.data)) e.preventDefault(); });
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
      zone.addEventListener('drop', e => { e.preventDefault(); pick(f, e.dataTransfer.files[0]); });
    }
  }
  // A file dropped anywhere else is not opened in place of the page.
  for (const type of ['dragover', 'drop']) window.addEventListener(type, e => e.preventDefault());

  m.start();
  restore();
  performance.mark('ondrel-result');
  window.addEventListener('hashchange', restore);
}

load().then(page, () => { document.getElementById('failed').hidden = false; });

// Input kinds: edit, memo, check box, radio group, combo box. Typed values travel with the
// next request; a control with a change handler sends a change event (typing is gathered
// for a moment first). A data-aware edit or memo of a record being browsed (`startsEdit`)
// sends `edit` at its first key, so that the record is being edited while the user types.
import { registerKind } from '../registry.js';
import { app, markChanged, sendEvent, wants, typing, takesServerValue, startEdit } from '../runtime.js';
import { textAlign, formOf } from '../controls.js';

const rtlOf = (ctl) => !!(formOf(ctl) && formOf(ctl).props.rtl);
const CHANGE_DELAY = 300;

function changed(ctl, immediate) {
  markChanged(ctl);
  if (!wants(ctl, 'change')) return;
  clearTimeout(typing.get(ctl));
  typing.delete(ctl);
  const fire = () => {
    typing.delete(ctl);
    if (app.controls.get(ctl.id) === ctl) sendEvent(ctl, 'change');
  };
  if (immediate) fire();
  else typing.set(ctl, setTimeout(fire, CHANGE_DELAY));
}

// Leaving the control sends what was typed at once.
function flushOnChange(ctl, el) {
  el.addEventListener('change', () => {
    if (typing.has(ctl)) changed(ctl, true);
  });
}

// Arabic-Indic and Eastern Arabic-Indic digits and the Arabic decimal separator as the plain
// characters of a number: an Arabic keyboard types these into a number edit.
function plainDigit(ch) {
  const c = ch.codePointAt(0);
  if (c >= 0x660 && c <= 0x669) return String.fromCharCode(48 + c - 0x660);
  if (c >= 0x6f0 && c <= 0x6f9) return String.fromCharCode(48 + c - 0x6f0);
  return c === 0x66b ? '.' : ch;
}

function filterText(text, allowed) {
  if (!allowed) return text;
  return [...text]
    .map((ch) => (allowed.includes(ch) ? ch : plainDigit(ch)))
    .filter((ch) => allowed.includes(ch))
    .join('');
}

function textInput(tag) {
  return {
    create(ctl) {
      const el = document.createElement(tag);
      el.spellcheck = false;
      el.autocomplete = 'off';
      el.addEventListener('input', () => {
        const clean = filterText(el.value, ctl.props.charFilter);
        if (clean !== el.value) el.value = clean;
        if (ctl.props.startsEdit && !ctl.props.readOnly && el.value !== (ctl.props.text ?? '')) startEdit(ctl);
        changed(ctl, false);
      });
      flushOnChange(ctl, el);
      return el;
    },
    update(ctl, p) {
      const el = ctl.el;
      if ('text' in p && takesServerValue(ctl)) el.value = p.text;
      if (tag === 'input') el.type = ctl.props.password ? 'password' : 'text';
      if ('maxLength' in p) el.maxLength = p.maxLength;
      el.readOnly = !!ctl.props.readOnly;
      el.disabled = ctl.props.enabled === false;
      el.classList.toggle('tv-refused', !!ctl.props.refused);
      el.setAttribute('aria-invalid', ctl.props.refused ? 'true' : 'false');
      el.placeholder = ctl.props.emptyText || '';
      el.style.textAlign = textAlign(ctl.props.alignment, rtlOf(ctl));
      if (tag === 'textarea') el.wrap = ctl.props.wordWrap === false ? 'off' : 'soft';
      if ('tabIndex' in p) el.tabIndex = p.tabIndex;
    },
    value: (ctl) => ctl.el.value,
  };
}
registerKind('edit', textInput('input'));
registerKind('memo', textInput('textarea'));

registerKind('checkbox', {
  ownClick: true,
  create(ctl) {
    const el = document.createElement('label');
    ctl.box = document.createElement('input');
    ctl.box.type = 'checkbox';
    ctl.captionEl = document.createElement('span');
    el.append(ctl.box, ctl.captionEl);
    ctl.box.addEventListener('click', (e) => {
      if (ctl.props.readOnly) e.preventDefault();
    });
    ctl.box.addEventListener('change', () => {
      markChanged(ctl);
      if (wants(ctl, 'click')) sendEvent(ctl, 'click');
      else if (wants(ctl, 'change')) sendEvent(ctl, 'change');
    });
    return el;
  },
  update(ctl, p) {
    if ('caption' in p) ctl.captionEl.textContent = p.caption;
    if ('checked' in p && takesServerValue(ctl)) ctl.box.checked = !!p.checked;
    ctl.box.disabled = ctl.props.enabled === false;
  },
  value: (ctl) => ctl.box.checked,
});

registerKind('radiogroup', {
  create(ctl) {
    const el = document.createElement('fieldset');
    ctl.legend = document.createElement('legend');
    ctl.grid = document.createElement('div');
    ctl.grid.className = 'tv-radio-grid';
    el.append(ctl.legend, ctl.grid);
    ctl.grid.addEventListener('change', () => changed(ctl, true));
    return el;
  },
  update(ctl, p) {
    if ('caption' in p) {
      ctl.legend.textContent = p.caption || '';
      ctl.legend.hidden = !p.caption;
    }
    if ('items' in p) {
      ctl.grid.replaceChildren();
      p.items.forEach((text, i) => {
        const l = document.createElement('label');
        const r = document.createElement('input');
        r.type = 'radio';
        r.name = 'rg' + ctl.id;
        r.value = String(i);
        const s = document.createElement('span');
        s.textContent = text;
        l.append(r, s);
        ctl.grid.append(l);
      });
    }
    ctl.grid.style.gridTemplateColumns = `repeat(${Math.max(1, ctl.props.columns || 1)}, 1fr)`;
    // New items: the user's pick among the old ones means nothing any more.
    if ('items' in p) app.changed.delete(ctl.id);
    const chosen = ('itemIndex' in p || 'items' in p) && takesServerValue(ctl);
    ctl.grid.querySelectorAll('input').forEach((r, i) => {
      if (chosen) r.checked = i === ctl.props.itemIndex;
      r.disabled = ctl.props.enabled === false;
    });
  },
  value(ctl) {
    const r = ctl.grid.querySelector('input:checked');
    return r ? Number(r.value) : -1;
  },
});

registerKind('combobox', {
  create(ctl) {
    const el = document.createElement('div');
    ctl.select = document.createElement('select');
    ctl.input = document.createElement('input');
    ctl.input.autocomplete = 'off';
    ctl.list = document.createElement('datalist');
    ctl.list.id = 'dl' + ctl.id;
    ctl.input.setAttribute('list', ctl.list.id);
    el.append(ctl.select, ctl.input, ctl.list);
    ctl.select.addEventListener('change', () => changed(ctl, true));
    ctl.input.addEventListener('input', () => changed(ctl, false));
    flushOnChange(ctl, ctl.input);
    return el;
  },
  update(ctl, p) {
    const q = ctl.props;
    if ('items' in p) {
      ctl.select.replaceChildren();
      ctl.list.replaceChildren();
      for (const text of p.items) {
        ctl.select.append(new Option(text, text));
        const o = document.createElement('option');
        o.value = text;
        ctl.list.append(o);
      }
    }
    ctl.select.hidden = !!q.editable;
    ctl.input.hidden = !q.editable;
    if ('items' in p) app.changed.delete(ctl.id);
    if (('itemIndex' in p || 'text' in p || 'items' in p) && takesServerValue(ctl)) {
      ctl.select.selectedIndex = q.itemIndex ?? -1;
      if ('text' in p) ctl.input.value = q.text || '';
    }
    ctl.select.disabled = ctl.input.disabled = q.enabled === false;
  },
  value(ctl) {
    const items = ctl.props.items || [];
    if (!ctl.props.editable) return ctl.select.selectedIndex;
    return { index: items.indexOf(ctl.input.value), text: ctl.input.value };
  },
});

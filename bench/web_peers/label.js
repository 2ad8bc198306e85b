// The peers' label: one line of text over the canvas, as a page's HTML would show it.
export function showLabel(text) {
  const label = document.createElement('div');
  label.textContent = text;
  label.style.cssText = 'position:fixed;left:0;right:0;top:12%;text-align:center;color:#40284a;' +
    'font:600 28px system-ui,sans-serif;pointer-events:none';
  document.body.appendChild(label);
}

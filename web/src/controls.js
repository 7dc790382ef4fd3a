// What the views share of the page's controls.

// A button that is disabled while it has the focus hands the focus on to
// `to` (where its action tells of itself), not to the page's top.
export function setDisabled(button, disabled, to) {
  if (disabled && document.activeElement === button) to.focus();
  button.disabled = disabled;
}

// Downloads `blob` as a file named `name`, through a link of its own.
export function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has its own copy once it has started.
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// A first-in, first-out queue that keeps a head index rather than shifting
// its array, so that taking from the front of tens of thousands of items
// costs nothing per item; the array is let go of once it has been emptied.
export function createQueue() {
  let items = [];
  let head = 0;
  const settle = () => {
    if (head === items.length) {
      items = [];
      head = 0;
    }
  };
  return {
    get size() { return items.length - head; },
    push(item) { items.push(item); },
    // Puts an item back at the front, to be taken next.
    unshift(item) {
      if (head > 0) items[--head] = item;
      else items.unshift(item);
    },
    peek() { return items[head]; },
    shift() {
      if (head === items.length) return undefined;
      const item = items[head];
      items[head++] = undefined;
      settle();
      return item;
    },
    // Every item still queued, in order; the queue is then empty.
    drain() {
      const left = items.slice(head);
      items = [];
      head = 0;
      return left;
    },
  };
}

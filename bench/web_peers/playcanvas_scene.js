// The PlayCanvas minimal scene the web page is measured against: a lit sphere on a plane
// with a label, on a phone-sized canvas at the device's pixel ratio. window.peerFirstFrameMs
// is performance.now() once the first frame is drawn (the web page's eggFirstFrameMs).
import { Application, Color, Entity, FILLMODE_FILL_WINDOW, RESOLUTION_AUTO, StandardMaterial } from 'playcanvas';
import { showLabel } from './label.js';

const canvas = document.createElement('canvas');
document.body.appendChild(canvas);
const app = new Application(canvas, { graphicsDeviceOptions: { antialias: true, deviceTypes: ['webgl2'] } });
app.graphicsDevice.maxPixelRatio = window.devicePixelRatio || 1;
app.setCanvasFillMode(FILLMODE_FILL_WINDOW);
app.setCanvasResolution(RESOLUTION_AUTO);
window.addEventListener('resize', () => app.resizeCanvas());

const camera = new Entity('camera');
camera.addComponent('camera', { clearColor: new Color(0.75, 0.85, 1) });
camera.setPosition(0, 2, 6);
camera.lookAt(0, 0.5, 0);
app.root.addChild(camera);
const sun = new Entity('sun');
sun.addComponent('light', { type: 'directional', intensity: 1.5 });
sun.setEulerAngles(45, 30, 0);
app.root.addChild(sun);
app.scene.ambientLight = new Color(0.35, 0.35, 0.35);

function material(r, g, b) {
  const m = new StandardMaterial();
  m.diffuse = new Color(r, g, b);
  m.update();
  return m;
}
const sphere = new Entity('sphere');
sphere.addComponent('render', { type: 'sphere', material: material(1, 0.56, 0.75) });
sphere.setPosition(0, 1, 0);
app.root.addChild(sphere);
const plane = new Entity('plane');
plane.addComponent('render', { type: 'plane', material: material(0.62, 0.88, 0.54) });
plane.setLocalScale(10, 1, 10);
app.root.addChild(plane);
showLabel('Hello, sphere');

let first = true;
app.on('update', (dt) => sphere.rotate(0, 60 * dt, 0));
app.on('frameend', () => {
  if (first) {
    first = false;
    window.peerFirstFrameMs = performance.now();
  }
});
app.start();
